#include "Task/Route/ReachFan.hpp"
#include "Task/Route/RoutePolars.hpp"
#include "Terrain/RasterHeightMap.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int
MaxNorm(FlatGeoPoint a, FlatGeoPoint b) noexcept
{
  const int64_t dx = std::llabs(int64_t(a.x) - b.x);
  const int64_t dy = std::llabs(int64_t(a.y) - b.y);
  return int(std::min<int64_t>(std::max(dx, dy), INT32_MAX));
}

struct ReachParms {
  const RoutePolars &rpolars;
  const FlatProjection &projection;
  const RasterHeightMap *terrain;
  unsigned vertex_counter = 0;
  unsigned fan_counter = 0;

  bool LimitsExceeded() const noexcept {
    return vertex_counter > FlatTriangleFanTree::REACH_MAX_VERTICES ||
      fan_counter > FlatTriangleFanTree::REACH_MAX_FANS;
  }

  /** The reach point in direction @p i; the origin when within one unit. */
  FlatGeoPoint Reach(int i, const AFlatGeoPoint &origin) const noexcept {
    const FlatGeoPoint p = rpolars.ReachIntercept(i, origin, terrain, projection);
    return MaxNorm(p, origin) <= 1 ? FlatGeoPoint(origin) : p;
  }

  /** Length and direction of the ray from @p origin to @p p. */
  RouteLink Ray(const AFlatGeoPoint &origin, FlatGeoPoint p) const noexcept {
    return RouteLink(AFlatGeoPoint(p, 0), origin, projection);
  }
};

bool
FillSubFan(FlatTriangleFanTree &fan, const AFlatGeoPoint &origin, int start,
           ReachParms &parms)
{
  constexpr int N = FlatTriangleFanTree::REACH_SUBFAN_DIRECTIONS;
  if (MaxNorm(parms.Reach(start + N / 2, origin), origin) < 25)
    return false;

  fan.SetOrigin(origin, origin.altitude);
  for (int k = 0; k < N; ++k)
    fan.AddPoint(parms.Reach(start + k, origin));
  return fan.CommitPoints(false);
}

void
FillGaps(FlatTriangleFanTree &fan, bool is_root, ReachParms &parms)
{
  if (fan.gaps_filled)
    return;
  fan.gaps_filled = true;

  if (parms.rpolars.GetConfig().reach_calc_mode != RoutePlannerConfig::ReachMode::Turning)
    return;

  const std::vector<FlatGeoPoint> vertices = fan.GetVertices();
  if (vertices.size() < 3)
    return;

  const AFlatGeoPoint origin(vertices.front(), fan.GetHeight());
  const std::size_t n = vertices.size() - 1;
  const FlatGeoPoint *boundary = vertices.data() + 1;

  /* the root's outline is closed; a sub-fan's is not */
  const std::size_t pairs = is_root ? n : n - 1;
  for (std::size_t k = 0; k < pairs; ++k) {
    if (parms.LimitsExceeded())
      return;

    const FlatGeoPoint a = boundary[k], b = boundary[(k + 1) % n];
    if (MaxNorm(a, origin) <= 24 || MaxNorm(b, origin) <= 24)
      continue;

    const RouteLink link_a = parms.Ray(origin, a);
    const RouteLink link_b = parms.Ray(origin, b);

    double f;
    const RouteLink *ray;
    int start;
    if (link_a.d > link_b.d) {
      f = link_b.d / link_a.d;
      ray = &link_a;
      start = int(link_a.polar_index) + 1;
    } else if (link_b.d > link_a.d) {
      f = link_a.d / link_b.d;
      ray = &link_b;
      start = int(link_b.polar_index) - 10;
    } else
      continue;

    if (!(f < 0.9))
      continue;

    const FlatGeoPoint end = ray->first;
    const double end_altitude = fan.GetHeight() - parms.rpolars.CalcGlideHeight(*ray);

    while (true) {
      const FlatGeoPoint p(int32_t(std::lround(origin.x + (double(end.x) - origin.x) * f)),
                           int32_t(std::lround(origin.y + (double(end.y) - origin.y) * f)));
      const AFlatGeoPoint sub_origin(p, int32_t(origin.altitude +
                                                f * (end_altitude - origin.altitude)));

      FlatTriangleFanTree child(uint8_t(fan.depth + 1));
      if (FillSubFan(child, sub_origin, start, parms)) {
        parms.vertex_counter += unsigned(child.GetVertices().size());
        ++parms.fan_counter;
        fan.children.push_back(std::move(child));
        break;
      }

      if (!(f < 0.8))
        break;
      f += 0.1;
    }
  }
}

void
CollectDepth(FlatTriangleFanTree &fan, unsigned depth,
             std::vector<FlatTriangleFanTree *> &out)
{
  if (fan.depth == depth) {
    out.push_back(&fan);
    return;
  }
  for (auto &child : fan.children)
    CollectDepth(child, depth, out);
}

void
FillReach(FlatTriangleFanTree &root, const AFlatGeoPoint &origin, ReachParms &parms)
{
  root.gaps_filled = false;
  root.SetOrigin(origin, origin.altitude);
  for (int i = 0; i < int(RoutePolars::ROUTEPOLAR_POINTS); ++i)
    root.AddPoint(parms.Reach(i, origin));
  if (!root.CommitPoints(true))
    root.SetOrigin(origin, origin.altitude);

  parms.vertex_counter = unsigned(root.GetVertices().size());
  parms.fan_counter = 0;

  for (unsigned level = 0; level < FlatTriangleFanTree::REACH_MAX_DEPTH; ++level) {
    if (parms.LimitsExceeded())
      break;

    std::vector<FlatTriangleFanTree *> fans;
    CollectDepth(root, level, fans);
    for (auto *fan : fans) {
      if (parms.LimitsExceeded())
        break;
      FillGaps(*fan, level == 0, parms);
    }
  }

  root.CalcBoundingBoxes();
}

void
SearchArrival(const FlatTriangleFanTree &fan, bool is_root, FlatGeoPoint destination,
              const RoutePolars &rpolars, const FlatProjection &projection,
              int &best, bool &improved) noexcept
{
  if (fan.GetHeight() < best || !fan.bounds_children.IsInside(destination))
    return;

  if (fan.IsInside(destination, is_root)) {
    const RouteLink e(AFlatGeoPoint(destination, 0),
                      AFlatGeoPoint(fan.GetOrigin(), fan.GetHeight()), projection);
    const int h = int(fan.GetHeight() - rpolars.CalcGlideHeight(e));
    if (h > best) {
      best = h;
      improved = true;
      return;
    }
  }

  for (const auto &child : fan.children)
    SearchArrival(child, false, destination, rpolars, projection, best, improved);
}

} // namespace

void
ReachFan::Reset() noexcept
{
  root.Clear();
  root.children.clear();
  terrain_base = 0;
}

bool
ReachFan::Solve(const AGeoPoint &origin, const RoutePolars &rpolars,
                const RasterHeightMap *terrain, bool do_solve)
{
  Reset();
  projection.SetCenter(origin);

  if (terrain != nullptr && !terrain->IsDefined())
    terrain = nullptr;

  int h = TerrainHeight::INVALID;
  if (terrain != nullptr) {
    h = terrain->GetHeight(origin).GetValue();
    if (h != TerrainHeight::INVALID && h <= TerrainHeight::SPECIAL)
      h = 0;
  }
  const bool height_known = h != TerrainHeight::INVALID;

  const AFlatGeoPoint ao(projection.ProjectInteger(origin), int32_t(origin.altitude));
  const double safety = rpolars.GetConfig().safety_height_terrain;

  if ((height_known && ao.altitude <= h + safety) ||
      ao.altitude < safety + rpolars.GetWorkingFloor() + 100) {
    root.SetOrigin(ao, ao.altitude);
    root.CalcBoundingBoxes();
    terrain_base = int16_t(height_known ? h : 0);
    return false;
  }

  if (do_solve) {
    ReachParms parms{rpolars, projection, terrain};
    FillReach(root, ao, parms);
  } else {
    root.SetOrigin(ao, ao.altitude);
    root.CalcBoundingBoxes();
  }

  terrain_base = int16_t(height_known ? h : 0);

  if (terrain != nullptr) {
    int64_t sum = 0;
    unsigned count = 0;
    for (const auto &v : root.GetVertices()) {
      const FlatGeoPoint mid(int32_t(std::lround((double(ao.x) + v.x) / 2)),
                             int32_t(std::lround((double(ao.y) + v.y) / 2)));
      const int t = terrain->GetHeight(projection.Unproject(mid)).GetValue();
      if (t == TerrainHeight::INVALID)
        continue;
      if (t > TerrainHeight::SPECIAL)
        sum += t;
      ++count;
    }
    if (count > 0)
      terrain_base = int16_t(sum / count);
  }

  return true;
}

ReachResult
ReachFan::FindPositiveArrival(const AGeoPoint &destination,
                              const RoutePolars &rpolars) const noexcept
{
  if (root.IsEmpty())
    return ReachResult::Invalid();

  const FlatGeoPoint d = projection.ProjectInteger(destination);
  const RouteLink e(AFlatGeoPoint(d, 0),
                    AFlatGeoPoint(root.GetOrigin(), root.GetHeight()), projection);

  ReachResult result;
  result.valid = true;
  result.direct = int32_t(root.GetHeight() - rpolars.CalcGlideHeight(e));

  if (root.GetVertices().size() == 1 && root.children.empty()) {
    result.terrain = 0;
    result.terrain_valid = ReachResult::Validity::Unreached;
    return result;
  }

  if (destination.altitude > std::min(root.GetHeight(), result.direct)) {
    result.terrain = result.direct;
    result.terrain_valid = ReachResult::Validity::Invalid;
    return result;
  }

  int best = int(destination.altitude - 1);
  bool improved = false;
  SearchArrival(root, true, d, rpolars, projection, best, improved);
  result.terrain = best;
  result.terrain_valid = improved
    ? ReachResult::Validity::Valid
    : ReachResult::Validity::Invalid;
  return result;
}
