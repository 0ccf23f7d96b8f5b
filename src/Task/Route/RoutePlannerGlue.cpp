#include "Task/Route/RoutePlannerGlue.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <climits>
#include <optional>

void
RoutePlannerGlue::SetTerrain(const RasterTerrain *_terrain) noexcept
{
  terrain = _terrain;
  planner.Reset();
  planner.SetTerrain(terrain != nullptr ? &terrain->GetMap() : nullptr);
}

bool
RoutePlannerGlue::Solve(const AGeoPoint &origin, const AGeoPoint &destination,
                        const RoutePlannerConfig &config, int ceiling)
{
  std::optional<RasterTerrain::Lease> lease;
  if (terrain != nullptr)
    lease.emplace(*terrain);
  return planner.Solve(origin, destination, config, ceiling);
}

void
RoutePlannerGlue::SolveReach(const AGeoPoint &origin, const RoutePlannerConfig &config,
                             int ceiling, bool do_solve,
                             ReachFan &reach_terrain, ReachFan &reach_working)
{
  std::optional<RasterTerrain::Lease> lease;
  if (terrain != nullptr)
    lease.emplace(*terrain);
  const RasterHeightMap *map = terrain != nullptr ? &terrain->GetMap() : nullptr;

  rpolars_reach.SetConfig(config, int(origin.altitude), ceiling);
  reach_terrain.Solve(origin, rpolars_reach, map, do_solve);

  rpolars_reach_working.SetConfig(config, int(origin.altitude), ceiling);
  reach_working.Solve(origin, rpolars_reach_working, map, do_solve);
}

GeoPoint
RoutePlannerGlue::Intersection(const AGeoPoint &origin,
                               const AGeoPoint &destination) const noexcept
{
  if (terrain == nullptr)
    return GeoPoint::Invalid();

  const RasterTerrain::Lease lease(*terrain);
  return planner.Intersection(origin, destination);
}
