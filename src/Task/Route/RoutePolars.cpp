#include "Task/Route/RoutePolars.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"
#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Terrain/RasterHeightMap.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const std::array<FlatGeoPoint, RoutePolars::ROUTEPOLAR_POINTS> &
RoutePolars::GetDirections() noexcept
{
  static const auto table = [] {
    std::array<FlatGeoPoint, ROUTEPOLAR_POINTS> t;
    for (unsigned i = 0; i < ROUTEPOLAR_POINTS; ++i) {
      const double a = 2 * M_PI * i / ROUTEPOLAR_POINTS;
      t[i] = FlatGeoPoint(int32_t(128 * std::cos(a)), int32_t(128 * std::sin(a)));
    }
    return t;
  }();
  return table;
}

static RoutePolarEntry
ToEntry(const GlideResult &r) noexcept
{
  RoutePolarEntry e{};
  if (r.validity != GlideResult::Validity::Valid) {
    e.valid = false;
    return e;
  }

  e.time = r.time_elapsed;
  e.gradient = r.height_glide;
  e.inv_gradient = e.gradient > 0 ? 1. / e.gradient : 0.;
  e.valid = true;
  return e;
}

void
RoutePolars::Initialise(const GlideSettings &settings, const GlidePolar &polar,
                        const SpeedVector &wind, int working_height) noexcept
{
  const MacCready mac_cready(settings, polar);
  for (unsigned i = 0; i < ROUTEPOLAR_POINTS; ++i) {
    const Angle bearing = Angle::Radians(1.5707963268 - i * 0.12822827157510205);
    const GlideState state(GeoVector(1, bearing), 0, 0, wind);
    polar_glide[i] = ToEntry(mac_cready.SolveStraight(state));
    polar_glide[ROUTEPOLAR_POINTS + i] = ToEntry(mac_cready.Solve(state));
  }

  climb_penalty = polar.GetMC() > 0 ? 5 * polar.GetInvMC() : 0.;
  working_floor = std::max(0, int(working_height - config.safety_height_terrain));
}

void
RoutePolars::SetConfig(const RoutePlannerConfig &_config, int _cruise_altitude,
                       int _ceiling) noexcept
{
  config = _config;
  cruise_altitude = _cruise_altitude;
  ceiling = config.use_ceiling ? std::max(_cruise_altitude, _ceiling) : INT_MAX;
}

bool
RoutePolars::IsAchievable(const RouteLink &link, bool check_ceiling) const noexcept
{
  if (CanClimb())
    return true;

  if ((check_ceiling && config.use_ceiling && link.second.altitude > ceiling) ||
      link.second.altitude > cruise_altitude)
    return false;

  return double(link.second.altitude) - link.first.altitude >= CalcGlideHeight(link);
}

int
RoutePolars::CalcTime(const RouteLink &link) const noexcept
{
  const int64_t delta = int64_t(link.second.altitude) - link.first.altitude;
  const unsigned i = link.polar_index;
  const RoutePolarEntry &glide = polar_glide[i];
  const RoutePolarEntry &climb = polar_glide[ROUTEPOLAR_POINTS + i];

  double c;
  if (delta < 0) {
    if (!(climb_penalty > 0 && climb.valid))
      return -1;
    c = 0;
  } else if (delta == 0) {
    if (!climb.valid)
      return -1;
    c = 0;
  } else {
    c = double(delta) * glide.inv_gradient * link.inv_d;
    if (c < 1) {
      if (!climb.valid || (c > 0 && !glide.valid))
        return -1;
    } else {
      if (!glide.valid)
        return -1;
      c = 1;
    }
  }

  const double glide_time = c > 0 ? c * glide.time : 0.;
  const double climb_time = c < 1 ? (1 - c) * climb.time : 0.;
  int64_t t = int64_t((glide_time + climb_time) * link.d);

  if (link.second.altitude > cruise_altitude) {
    int64_t h = link.first.altitude > cruise_altitude
      ? delta
      : int64_t(link.second.altitude) - cruise_altitude;
    if (h > 0)
      t += int64_t(double(h) * climb_penalty);
  }

  return t > INT_MAX ? INT_MAX : int(t);
}

int
RoutePolars::CalcSecondAltitude(const RouteLink &link) const noexcept
{
  /* rounded up: a truncated altitude would leave the link just short */
  int h = link.first.altitude + int(std::ceil(CalcGlideHeight(link)));
  if (CanClimb())
    h = std::max(link.first.altitude, std::min(h, cruise_altitude));
  return h;
}

RouteLink
RoutePolars::NeighbourLink(const RouteLink &link, int side,
                           const FlatProjection &projection) const noexcept
{
  static constexpr int COS[] = {256, 222, 241, 248, 251, 252, 253, 254, 254};
  static constexpr int SIN[] = {256, 128, 85, 64, 51, 43, 37, 32, 28};

  const FlatGeoPoint p = link.first;
  const int64_t dx = int64_t(link.second.x) - p.x;
  const int64_t dy = int64_t(link.second.y) - p.y;
  const int64_t m = std::max(std::llabs(dx), std::llabs(dy));
  const int k = int(std::clamp<int64_t>(m - 1, 0, 8));

  const int64_t nx = p.x + ((dx * COS[k] - dy * SIN[k] * side) >> 8);
  const int64_t ny = p.y + ((dy * COS[k] + dx * SIN[k] * side) >> 8);
  const FlatGeoPoint q(int32_t(nx & ~int64_t(3)), int32_t(ny & ~int64_t(3)));

  RouteLink result(link.first, AFlatGeoPoint(q, link.first.altitude), projection);
  result.second.altitude = CalcSecondAltitude(result);
  return result;
}

FlatGeoPoint
RoutePolars::ReachIntercept(int i, const AFlatGeoPoint &origin,
                            const RasterHeightMap *map,
                            const FlatProjection &projection) const noexcept
{
  constexpr int N = ROUTEPOLAR_POINTS;
  i %= N;
  if (i < 0)
    i += N;

  const int a = int(origin.altitude - config.safety_height_terrain);
  const double g = double(a) * polar_glide[i].inv_gradient /
    projection.GetApproximateScale();
  const int64_t length = int64_t(std::max(g, 0.)) + 1;
  const FlatGeoPoint dir = GetDirections()[i];
  const FlatGeoPoint end(int32_t(origin.x + ((length * dir.x) >> 7)),
                         int32_t(origin.y + ((length * dir.y) >> 7)));

  if (map == nullptr || !map->IsDefined())
    return end;

  const GeoPoint hit = map->Intersection(projection.Unproject(origin), a, a,
                                         projection.Unproject(end),
                                         working_floor);
  if (!hit.IsValid())
    return end;

  FlatGeoPoint p = projection.ProjectInteger(hit);
  /* never behind the origin: rounding may put the hit there */
  if ((dir.x > 0 && p.x < origin.x) || (dir.x < 0 && p.x > origin.x))
    p.x = origin.x;
  if ((dir.y > 0 && p.y < origin.y) || (dir.y < 0 && p.y > origin.y))
    p.y = origin.y;
  return p;
}

bool
RoutePolars::Intersection(const RouteLink &link, const RasterHeightMap &map,
                          const FlatProjection &projection,
                          AFlatGeoPoint &result) const noexcept
{
  const RasterProjection &rp = map.GetProjection();
  const RasterLocation first = rp.ProjectCoarseRound(projection.Unproject(link.first));
  const RasterLocation second = rp.ProjectCoarseRound(projection.Unproject(link.second));

  const int64_t distance = std::llabs(int64_t(second.x) - first.x) +
    std::llabs(int64_t(second.y) - first.y);
  if (distance == 0)
    return false;

  const int min_height = link.first.altitude;
  const int start_height = link.second.altitude;
  const int64_t lose = int64_t(CalcGlideHeight(link));
  const int64_t slope = lose * 4096 / distance;
  const int64_t end_height = std::max<int64_t>(start_height - distance * slope / 4096,
                                               min_height);

  const auto r = map.FirstIntersection(first, second, int(end_height), start_height,
                                       int(slope), ceiling,
                                       int(config.safety_height_terrain),
                                       start_height < lose);
  /* an obstacle stops the walk short of the second place, or forces the
     line above the second point's altitude: either blocks the link */
  if (!r.found || (r.location == second && r.height <= start_height))
    return false;

  result = AFlatGeoPoint(projection.ProjectInteger(rp.UnprojectCoarse(r.location)),
                         r.height);
  return true;
}
