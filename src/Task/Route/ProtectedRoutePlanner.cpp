#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/SpeedVector.hpp"

#include <climits>
#include <utility>

void
ProtectedRoutePlanner::SetCondition(AirspacePredicate _condition)
{
  const std::lock_guard lock{route_mutex};
  condition = std::move(_condition);
}

void
ProtectedRoutePlanner::SetTerrain(const RasterTerrain *terrain) noexcept
{
  const std::lock_guard lock{route_mutex};
  glue.SetTerrain(terrain);
}

void
ProtectedRoutePlanner::SetPolars(const GlideSettings &settings,
                                 const RoutePlannerConfig &config,
                                 const GlidePolar &task_polar,
                                 const GlidePolar &safety_polar,
                                 const SpeedVector &wind,
                                 int working_height) noexcept
{
  const std::lock_guard lock{route_mutex};

  RoutePolars &route = glue.GetRoutePolars();
  route.SetConfig(config, INT_MAX, INT_MAX);
  route.Initialise(settings, task_polar, wind, 0);

  RoutePolars &reach = glue.GetReachPolars();
  switch (config.reach_polar_mode) {
  case RoutePlannerConfig::PolarMode::Task:
    reach = route;
    break;
  case RoutePlannerConfig::PolarMode::Safety:
    reach.SetConfig(config, INT_MAX, INT_MAX);
    reach.Initialise(settings, safety_polar, wind, 0);
    break;
  }

  RoutePolars &working = glue.GetWorkingPolars();
  working.SetConfig(config, INT_MAX, INT_MAX);
  working.Initialise(settings, task_polar, wind, working_height);
}

void
ProtectedRoutePlanner::SolveReach(const AGeoPoint &origin,
                                  const RoutePlannerConfig &config,
                                  int ceiling, bool do_solve)
{
  ReachFan new_terrain, new_working;
  RoutePolars polars;
  {
    const std::lock_guard lock{route_mutex};
    glue.SolveReach(origin, config, ceiling, do_solve, new_terrain, new_working);
    polars = glue.GetReachPolars();
  }

  /* the route lock is released: the reach lock is taken alone */
  const std::lock_guard lock{reach_mutex};
  rpolars_reach = polars;
  reach_terrain = std::move(new_terrain);
  reach_working = std::move(new_working);
}

void
ProtectedRoutePlanner::ClearReach() noexcept
{
  const std::lock_guard lock{reach_mutex};
  reach_terrain.Reset();
  reach_working.Reset();
}

bool
ProtectedRoutePlanner::Solve(const AGeoPoint &origin, const AGeoPoint &destination,
                             const RoutePlannerConfig &config, int ceiling)
{
  const std::lock_guard lock{route_mutex};
  glue.Synchronise(airspaces, condition, origin, destination);
  return glue.Solve(origin, destination, config, ceiling);
}

RoutePlanner::Solution
ProtectedRoutePlanner::GetSolution() const
{
  const std::lock_guard lock{route_mutex};
  const auto &s = glue.GetPlanner().GetSolution();
  if (s.size() <= MAX_SOLUTION)
    return s;
  return RoutePlanner::Solution(s.end() - MAX_SOLUTION, s.end());
}

GeoPoint
ProtectedRoutePlanner::Intersection(const AGeoPoint &origin,
                                    const AGeoPoint &destination) const noexcept
{
  const std::lock_guard lock{route_mutex};
  return glue.Intersection(origin, destination);
}

int
ProtectedRoutePlanner::GetTerrainBase() const noexcept
{
  const std::lock_guard lock{reach_mutex};
  return reach_terrain.GetTerrainBase();
}

ReachResult
ProtectedRoutePlanner::FindPositiveArrival(const AGeoPoint &destination) const noexcept
{
  const std::lock_guard lock{reach_mutex};
  return reach_terrain.FindPositiveArrival(destination, rpolars_reach);
}

bool
ProtectedRoutePlanner::HasTerrainReach() const noexcept
{
  const std::lock_guard lock{reach_mutex};
  return !reach_terrain.IsEmpty();
}

void
ProtectedRoutePlanner::Reset() noexcept
{
  ClearReach();
  const std::lock_guard lock{route_mutex};
  glue.Reset();
}

bool
ReachIntersectionTest::Intersects(const AGeoPoint &destination)
{
  if (route == nullptr)
    return false;

  const ReachResult r = route->FindPositiveArrival(destination);
  if (!r.IsValid())
    return false;

  switch (r.terrain_valid) {
  case ReachResult::Validity::Invalid:
    return true;
  case ReachResult::Validity::Valid:
    return destination.altitude > r.terrain;
  case ReachResult::Validity::Unreached:
    break;
  }
  return false;
}

unsigned
LandableReachability(const ReachResult &r, int required_altitude,
                     RoutePlannerConfig::ReachMode reach_mode) noexcept
{
  if (r.direct - required_altitude < 0)
    return 1;
  if (reach_mode == RoutePlannerConfig::ReachMode::Off ||
      (r.terrain_valid == ReachResult::Validity::Valid &&
       r.terrain - required_altitude >= 0))
    return 4;
  return 3;
}
