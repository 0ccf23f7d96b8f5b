#include "Task/Route/AirspaceRoute.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

bool
AirspacePredicateHeightRangeExcludeTwo::operator()(const AbstractAirspace &airspace) const noexcept
{
  const double base = airspace.GetBase().altitude;
  const double top = airspace.GetTop().altitude;
  if (base > h_max || top < h_min)
    return false;

  const auto holds = [&](const AGeoPoint &p) {
    return p.altitude >= base && p.altitude <= top && airspace.Inside(p);
  };
  return !holds(p1) && !holds(p2);
}

namespace {

/** Records the airspace crossed first along a link (the route planner's visitor). */
class AIV final : public AirspaceIntersectionVisitor {
  const RoutePolars &polars;
  const FlatProjection &projection;
  const AFlatGeoPoint origin;

public:
  ConstAirspacePtr found;
  AFlatGeoPoint point{0, 0, 0};
  int64_t cost = 0;

  AIV(const RoutePolars &_polars, const FlatProjection &_projection,
      const AFlatGeoPoint &_origin) noexcept
    :polars(_polars), projection(_projection), origin(_origin) {}

  void Visit(ConstAirspacePtr airspace) override {
    if (intersections.empty())
      return;

    const FlatGeoPoint p = projection.ProjectInteger(intersections.front().first);
    RouteLink e(origin, AFlatGeoPoint(p, origin.altitude), projection);
    e.second.altitude = polars.CalcSecondAltitude(e);

    int64_t t = polars.CalcTime(e);
    if (t < 0)
      /* not flyable as a link, but still in the way: rank by length */
      t = INT_MAX + int64_t(e.d);

    const int h = e.second.altitude;
    if (h < airspace->GetBase().altitude || h > airspace->GetTop().altitude)
      return;

    if (found == nullptr || t < cost) {
      found = std::move(airspace);
      point = e.second;
      cost = t;
    }
  }
};

int64_t
Cross(FlatGeoPoint o, FlatGeoPoint a, FlatGeoPoint b) noexcept
{
  return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) -
    (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

/** Do the segments a-b and c-d cross at a point inside both? */
bool
ProperlyCross(FlatGeoPoint a, FlatGeoPoint b, FlatGeoPoint c, FlatGeoPoint d) noexcept
{
  const int64_t d1 = Cross(a, b, c), d2 = Cross(a, b, d);
  const int64_t d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
    ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

/** Does the sight line from @p p to hull vertex @p i cross a hull edge? */
bool
SightBlocked(const SearchPointVector &hull, FlatGeoPoint p, std::size_t i) noexcept
{
  const std::size_t n = hull.size();
  const FlatGeoPoint v = hull[i].GetFlatLocation();
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t k = (j + 1) % n;
    if (j == i || k == i)
      continue;
    if (ProperlyCross(p, v, hull[j].GetFlatLocation(), hull[k].GetFlatLocation()))
      return true;
  }
  return false;
}

std::size_t
Nearest(const SearchPointVector &hull, FlatGeoPoint p) noexcept
{
  return std::size_t(hull.NearestIndex(p) - hull.begin());
}

} // namespace

void
AirspaceRoute::Reset() noexcept
{
  TerrainRoute::Reset();
  m_airspaces.Clear();
  hit_airspace.reset();
}

void
AirspaceRoute::Synchronise(const Airspaces &master, const AirspacePredicate &condition,
                           const AGeoPoint &_origin, const AGeoPoint &_destination)
{
  h_min = std::min({h_min, int(_origin.altitude), int(_destination.altitude)});
  h_max = std::max({h_max, int(_origin.altitude), int(_destination.altitude)});

  const AirspacePredicateHeightRangeExcludeTwo range(h_min, h_max, _origin, _destination);
  const AirspacePredicate predicate = [&range, &condition](const AbstractAirspace &a) {
    return range(a) && (!condition || condition(a));
  };

  const GeoPoint middle = _origin.Interpolate(_destination, 0.5);
  const double distance = _origin.Distance(_destination) / 2;
  if (m_airspaces.SynchroniseInRange(master, middle, distance, predicate) &&
      !m_airspaces.IsEmpty())
    dirty = true;
}

bool
AirspaceRoute::IsTrivial() const noexcept
{
  return m_airspaces.IsEmpty() && TerrainRoute::IsTrivial();
}

void
AirspaceRoute::OnSolve(const AGeoPoint &_origin, const AGeoPoint &_destination) noexcept
{
  if (m_airspaces.IsEmpty())
    TerrainRoute::OnSolve(_origin, _destination);
  else
    projection = m_airspaces.GetProjection();
}

ConstAirspacePtr
AirspaceRoute::FirstIntersecting(const RouteLink &link, AFlatGeoPoint &point) const
{
  const GeoPoint start = projection.Unproject(link.first);
  const GeoPoint end = projection.Unproject(link.second);
  AIV visitor(rpolars_route, projection, link.first);
  m_airspaces.VisitIntersecting(start, end, false, visitor);
  if (visitor.found != nullptr)
    point = visitor.point;
  return visitor.found;
}

static bool
AirspaceEnabled(const RoutePlannerConfig &config) noexcept
{
  return config.mode == RoutePlannerConfig::Mode::Airspace ||
    config.mode == RoutePlannerConfig::Mode::Both;
}

bool
AirspaceRoute::CheckClearance(const RouteLink &link) noexcept
{
  hit_airspace.reset();
  if (AirspaceEnabled(rpolars_route.GetConfig()) && !m_airspaces.IsEmpty()) {
    hit_airspace = FirstIntersecting(link, hit_point);
    if (hit_airspace != nullptr)
      return false;
  }

  return TerrainRoute::CheckClearance(link);
}

bool
AirspaceRoute::CheckSecondary(const RouteLink &link)
{
  if (!AirspaceEnabled(rpolars_route.GetConfig()) || m_airspaces.IsEmpty())
    return true;

  AFlatGeoPoint p;
  if (FirstIntersecting(link, p) == nullptr)
    return true;

  /* checked in full later, with its own detours */
  Enqueue(link);
  return false;
}

const SearchPointVector &
AirspaceRoute::GetClearance(const AbstractAirspace &airspace) const
{
  SearchPointVector &cache = airspace.GetClearance();
  if (!cache.empty())
    return cache;

  std::vector<FlatGeoPoint> points;
  points.reserve(airspace.GetPoints().size());
  for (const auto &sp : airspace.GetPoints())
    points.push_back(projection.ProjectInteger(sp.GetLocation()));

  const auto hull = FlatConvexHull(std::move(points));
  if (hull.empty())
    return cache;

  int64_t sx = 0, sy = 0;
  for (const auto &p : hull) {
    sx += p.x;
    sy += p.y;
  }
  const FlatGeoPoint centre(int32_t(sx / int64_t(hull.size())),
                            int32_t(sy / int64_t(hull.size())));

  for (const auto &p : hull) {
    const int64_t m = int64_t(p.Distance(centre));
    FlatGeoPoint q = p;
    if (m > 0) {
      q.x = int32_t(centre.x + (int64_t(p.x) - centre.x) * (m + 5) / m);
      q.y = int32_t(centre.y + (int64_t(p.y) - centre.y) * (m + 5) / m);
    }
    cache.emplace_back(projection.Unproject(q), q);
  }
  return cache;
}

void
AirspaceRoute::AddAirspaceDetour(const RouteLink &blocked, FlatGeoPoint p)
{
  RouteLink e(blocked.first, AFlatGeoPoint(p, blocked.first.altitude), projection);
  e.second.altitude = rpolars_route.CalcSecondAltitude(e);
  if (!e.IsShort())
    Enqueue(e);
}

void
AirspaceRoute::AddNearby(const RouteLink &link)
{
  if (hit_airspace == nullptr) {
    TerrainRoute::AddNearby(link);
    return;
  }

  const ConstAirspacePtr airspace = std::move(hit_airspace);
  const FlatGeoPoint crossing = hit_point;
  const SearchPointVector &hull = GetClearance(*airspace);
  const std::size_t n = hull.size();
  if (n == 0)
    return;

  const FlatGeoPoint start = link.first;
  const std::size_t i_start = Nearest(hull, start);
  const std::size_t i_end = Nearest(hull, link.second);

  /* the last vertex seen from the first point, walking each way */
  for (const int dir : {1, -1}) {
    FlatGeoPoint kept = start;
    std::size_t i = i_start;
    for (std::size_t steps = 0; steps < n; ++steps) {
      if (SightBlocked(hull, start, i))
        break;
      kept = hull[i].GetFlatLocation();
      if (i == i_end)
        break;
      i = dir > 0 ? (i + 1) % n : (i + n - 1) % n;
    }
    AddAirspaceDetour(link, kept);
  }

  const std::size_t i_cross = Nearest(hull, crossing);
  AddAirspaceDetour(link, hull[(i_cross + 1) % n].GetFlatLocation());
  AddAirspaceDetour(link, hull[(i_cross + n - 1) % n].GetFlatLocation());
}
