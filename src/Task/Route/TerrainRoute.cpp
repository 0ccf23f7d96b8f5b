#include "Task/Route/TerrainRoute.hpp"
#include "Terrain/RasterHeightMap.hpp"

static bool
TerrainEnabled(const RoutePlannerConfig &config) noexcept
{
  return config.mode == RoutePlannerConfig::Mode::Terrain ||
    config.mode == RoutePlannerConfig::Mode::Both;
}

bool
TerrainRoute::CheckClearance(const RouteLink &link) noexcept
{
  if (!TerrainEnabled(rpolars_route.GetConfig()) || terrain == nullptr ||
      !terrain->IsDefined())
    return true;

  return !rpolars_route.Intersection(link, *terrain, projection, inx);
}

void
TerrainRoute::AddEdges(const RouteLink &to_obstacle, const RouteLink &blocked,
                       int side)
{
  const RouteLink detour = rpolars_route.NeighbourLink(to_obstacle, side, projection);

  const int64_t dot = (int64_t(detour.second.x) - detour.first.x) *
    (int64_t(blocked.second.x) - blocked.first.x) +
    (int64_t(detour.second.y) - detour.first.y) *
    (int64_t(blocked.second.y) - blocked.first.y);
  if (dot <= 0)
    return;

  if (!rpolars_route.IsAchievable(detour, true))
    return;

  if (IsInsideSearchHull(detour.second))
    return;

  AddToSearchHull(detour.second);
  Enqueue(detour);
}

void
TerrainRoute::AddNearby(const RouteLink &link)
{
  const AFlatGeoPoint x = inx;
  const RouteLink e(link.first, x, projection);
  if (e.IsShort() || !CheckSecondary(e) || !IsNew(e))
    return;

  if (e.d > 0 && !link.first.SamePlace(x)) {
    if (link.second.SamePlace(destination)) {
      AddEdges(e, link, -1);
      AddEdges(e, link, 1);
    } else {
      const int64_t vx = int64_t(link.second.x) - link.first.x;
      const int64_t vy = int64_t(link.second.y) - link.first.y;
      const int64_t wx = int64_t(destination.x) - link.first.x;
      const int64_t wy = int64_t(destination.y) - link.first.y;
      if (vx * wx + vy * wy > 0)
        AddEdges(e, link, vy * wx - wy * vx < 1 ? -1 : 1);
    }
  }

  if (rpolars_route.IsAchievable(e, true)) {
    AddCandidate(e);
    AddShortcut(x);
  }
}

GeoPoint
TerrainRoute::Intersection(const AGeoPoint &_origin,
                           const AGeoPoint &_destination) const noexcept
{
  if (terrain == nullptr || !terrain->IsDefined())
    return GeoPoint::Invalid();

  const FlatProjection local(_origin);
  const RouteLink e(AFlatGeoPoint(local.ProjectInteger(_destination), int(_destination.altitude)),
                    AFlatGeoPoint(local.ProjectInteger(_origin), int(_origin.altitude)),
                    local);
  if (!(e.d > 0))
    return GeoPoint::Invalid();

  const auto &config = rpolars_route.GetConfig();
  return terrain->Intersection(_origin,
                               int(_origin.altitude - config.safety_height_terrain),
                               int(rpolars_route.CalcGlideHeight(e)),
                               _destination, rpolars_route.GetWorkingFloor());
}
