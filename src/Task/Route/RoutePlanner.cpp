#include "Task/Route/RoutePlanner.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

static constexpr int64_t
Cross(FlatGeoPoint o, FlatGeoPoint a, FlatGeoPoint b) noexcept
{
  return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) -
    (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}

std::vector<FlatGeoPoint>
FlatConvexHull(std::vector<FlatGeoPoint> points)
{
  std::sort(points.begin(), points.end(), [](FlatGeoPoint a, FlatGeoPoint b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3)
    return points;

  std::vector<FlatGeoPoint> hull(2 * points.size());
  std::size_t k = 0;
  for (const auto &p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
      --k;
    hull[k++] = p;
  }
  for (std::size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
    const auto &p = points[i];
    while (k >= t && Cross(hull[k - 2], hull[k - 1], p) <= 0)
      --k;
    hull[k++] = p;
  }
  hull.resize(k - 1);
  return hull;
}

bool
FlatHullContains(std::span<const FlatGeoPoint> hull, FlatGeoPoint p) noexcept
{
  switch (hull.size()) {
  case 0:
    return false;
  case 1:
    return hull[0] == p;
  case 2: {
    if (Cross(hull[0], hull[1], p) != 0)
      return false;
    return p.x >= std::min(hull[0].x, hull[1].x) && p.x <= std::max(hull[0].x, hull[1].x) &&
      p.y >= std::min(hull[0].y, hull[1].y) && p.y <= std::max(hull[0].y, hull[1].y);
  }
  default:
    for (std::size_t i = 0; i < hull.size(); ++i)
      if (Cross(hull[i], hull[(i + 1) % hull.size()], p) < 0)
        return false;
    return true;
  }
}

RoutePlanner::RoutePlanner() noexcept
{
  processed.reserve(50000);
}

void
RoutePlanner::Reset() noexcept
{
  dirty = true;
  have_last = false;
  ClearSearch();
  h_min = -1;
  h_max = -1;
  search_hull.clear();
  solution.clear();
}

void
RoutePlanner::ClearSearch() noexcept
{
  planner.Clear();
  processed.clear();
  links = {};
}

void
RoutePlanner::OnSolve(const AGeoPoint &_origin,
                      [[maybe_unused]] const AGeoPoint &_destination) noexcept
{
  projection.SetCenter(_origin);
}

bool
RoutePlanner::IsInsideSearchHull(FlatGeoPoint p) const noexcept
{
  return FlatHullContains(search_hull, p);
}

void
RoutePlanner::AddToSearchHull(FlatGeoPoint p)
{
  search_hull.push_back(p);
  search_hull = FlatConvexHull(std::move(search_hull));
}

static bool
SameAGeoPoint(const AGeoPoint &a, const AGeoPoint &b) noexcept
{
  return a.longitude == b.longitude && a.latitude == b.latitude &&
    int(a.altitude) == int(b.altitude);
}

bool
RoutePlanner::Solve(const AGeoPoint &_origin, const AGeoPoint &_destination,
                    const RoutePlannerConfig &config, int ceiling)
{
  OnSolve(_origin, _destination);
  rpolars_route.SetConfig(config, int(std::max(_origin.altitude, _destination.altitude)),
                          ceiling);

  const AFlatGeoPoint o(projection.ProjectInteger(_origin), int(_origin.altitude));
  const AFlatGeoPoint d(projection.ProjectInteger(_destination), int(_destination.altitude));

  if (!have_last || !(o == origin) || !(d == destination) ||
      !SameAGeoPoint(_origin, origin_last) ||
      !SameAGeoPoint(_destination, destination_last))
    dirty = true;

  if (IsTrivial())
    return false;

  dirty = false;
  have_last = true;
  origin_last = _origin;
  destination_last = _destination;
  origin = o;
  destination = d;

  h_min = std::min(o.altitude, d.altitude);
  h_max = rpolars_route.GetCruiseAltitude();

  solution.assign({_origin, _destination});

  if (config.mode == RoutePlannerConfig::Mode::None ||
      unsigned(config.mode) > unsigned(RoutePlannerConfig::Mode::Both))
    return false;

  search_hull.clear();
  search_hull.push_back(o);
  ClearSearch();

  const RouteLink straight(o, d, projection);
  if (!straight.IsShort() && rpolars_route.IsAchievable(straight, true)) {
    planner.Push(o, AStarNodeValue{0, 0});

    AFlatGeoPoint p;
    while (planner.Pop(p)) {
      h_min = std::min(h_min, p.altitude);
      h_max = std::max(h_max, p.altitude);

      if (p == d) {
        BuildSolution();
        ClearSearch();
        return true;
      }

      const RouteLink e(p, d, projection);
      if (IsNew(e))
        CheckLink(e);

      while (!links.empty()) {
        const RouteLink l = links.front();
        links.pop();
        CheckLink(l);
      }
    }
  }

  ClearSearch();
  return false;
}

void
RoutePlanner::CheckLink(const RouteLink &link)
{
  if (CheckClearance(link)) {
    if (rpolars_route.IsAchievable(link, true)) {
      if (!link.IsShort())
        AddCandidate(link);
      AddShortcut(link.second);
    }
  } else if (!link.IsShort()) {
    AddNearby(link);
  }
}

void
RoutePlanner::AddCandidate(const RouteLink &link)
{
  if (!rpolars_route.IsAchievable(link, true))
    return;

  const int c = rpolars_route.CalcTime(link);
  if (c < 0)
    return;

  const bool at_destination = link.second == destination;

  /* the destination itself needs no estimate: a zero-length link would
     be refused without a climb polar (mc 0), making the goal unreachable */
  int h = 0;
  if (!at_destination) {
    const RouteLink estimate(link.second, destination, projection);
    if (!rpolars_route.IsAchievable(estimate, false))
      return;
    h = rpolars_route.CalcTime(estimate);
    if (h < 0)
      return;
  }

  const AStarNodeValue *parent = planner.GetValue(link.first);
  if (parent == nullptr)
    return;

  AStarNodeValue value = at_destination
    ? AStarNodeValue{uint32_t(c + h) | 7u, 0}
    : AStarNodeValue{uint32_t(c), uint32_t(h) | 7u};
  value.g += parent->g;
  planner.Push(link.second, link.first, value);
}

void
RoutePlanner::AddShortcut(const AFlatGeoPoint &p)
{
  const AFlatGeoPoint *parent = planner.GetPredecessor(p);
  if (parent == nullptr)
    return;

  const AFlatGeoPoint par = *parent;
  AFlatGeoPoint a = par;
  while (true) {
    const AFlatGeoPoint *pred = planner.GetPredecessor(a);
    if (pred == nullptr || *pred == a)
      /* the root reached first */
      return;
    a = *pred;
    if (!a.SamePlace(par))
      break;
  }

  if (p.altitude < a.altitude)
    return;

  RouteLink e(a, p, projection);
  if (!rpolars_route.CanClimb())
    e.second.altitude = a.altitude + int(std::ceil(rpolars_route.CalcGlideHeight(e)));

  if (CheckClearance(e))
    AddCandidate(e);
}

void
RoutePlanner::BuildSolution()
{
  std::deque<AFlatGeoPoint> path;
  AFlatGeoPoint p = destination;
  while (true) {
    path.push_front(p);
    const AFlatGeoPoint *pred = planner.GetPredecessor(p);
    if (pred == nullptr || *pred == p)
      break;
    p = *pred;
  }

  const std::vector<AFlatGeoPoint> nodes(path.begin(), path.end());
  solution = BuildPolyline(nodes, rpolars_route, projection,
                           origin_last, destination_last);
}

RoutePlanner::Solution
RoutePlanner::BuildPolyline(std::span<const AFlatGeoPoint> path,
                            const RoutePolars &polars,
                            const FlatProjection &projection,
                            const AGeoPoint &origin,
                            const AGeoPoint &destination)
{
  const FlatGeoPoint o = projection.ProjectInteger(origin);
  const FlatGeoPoint d = projection.ProjectInteger(destination);

  const auto convert = [&](const AFlatGeoPoint &p) {
    GeoPoint location = projection.Unproject(p);
    if (p.SamePlace(o))
      location = origin;
    else if (p.SamePlace(d))
      location = destination;
    return AGeoPoint(location, p.altitude);
  };

  Solution result;
  result.reserve(path.size() * 2);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const AFlatGeoPoint &a = path[i];
    result.push_back(convert(a));
    if (i + 1 == path.size())
      break;

    const AFlatGeoPoint &b = path[i + 1];
    if (b.altitude > a.altitude) {
      const RouteLink link(a, b, projection);
      const double glide = polars.CalcGlideHeight(link);
      const double diff = double(b.altitude) - a.altitude;
      if (diff < glide) {
        /* the glide from b falls short of a: climb back to b's altitude here */
        const double f = diff / glide;
        const GeoPoint pa = convert(a), pb = convert(b);
        result.emplace_back(pa.Interpolate(pb, f), b.altitude);
      }
    } else if (b.altitude < a.altitude) {
      /* a climb in place */
      result.push_back(convert(AFlatGeoPoint(b, a.altitude)));
    }
  }

  return result;
}
