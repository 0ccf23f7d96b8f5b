#pragma once

#include "Task/Route/AirspaceRoute.hpp"
#include "Task/Route/ReachFan.hpp"

class RasterTerrain;

/**
 * Binds the route planner to the terrain: takes the terrain's shared
 * lock around every search that reads it.  Not thread-safe itself.
 */
class RoutePlannerGlue {
  const RasterTerrain *terrain = nullptr;
  AirspaceRoute planner;
  RoutePolars rpolars_reach;
  RoutePolars rpolars_reach_working;

public:
  void SetTerrain(const RasterTerrain *terrain) noexcept;

  const RasterTerrain *GetTerrain() const noexcept { return terrain; }

  AirspaceRoute &GetPlanner() noexcept { return planner; }
  const AirspaceRoute &GetPlanner() const noexcept { return planner; }

  RoutePolars &GetRoutePolars() noexcept { return planner.GetRoutePolars(); }
  RoutePolars &GetReachPolars() noexcept { return rpolars_reach; }
  const RoutePolars &GetReachPolars() const noexcept { return rpolars_reach; }
  RoutePolars &GetWorkingPolars() noexcept { return rpolars_reach_working; }

  void Reset() noexcept { planner.Reset(); }

  void Synchronise(const Airspaces &master, const AirspacePredicate &condition,
                   const AGeoPoint &origin, const AGeoPoint &destination) {
    planner.Synchronise(master, condition, origin, destination);
  }

  bool Solve(const AGeoPoint &origin, const AGeoPoint &destination,
             const RoutePlannerConfig &config, int ceiling);

  /** Solves the terrain reach and the working reach into the two fans. */
  void SolveReach(const AGeoPoint &origin, const RoutePlannerConfig &config,
                  int ceiling, bool do_solve,
                  ReachFan &reach_terrain, ReachFan &reach_working);

  GeoPoint Intersection(const AGeoPoint &origin,
                                      const AGeoPoint &destination) const noexcept;
};
