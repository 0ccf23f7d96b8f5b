#pragma once

#include "Task/Route/AbortIntersectionTest.hpp"
#include "Task/Route/RoutePlannerGlue.hpp"

#include <mutex>

struct GlideSettings;
struct SpeedVector;
class GlidePolar;

/**
 * The thread-safe face of route and reach planning.  Searches run under
 * the route lock (then the terrain's shared lock); readers take only the
 * reach lock, which guards copies of the reach fans, so that a long
 * search never blocks them.  The reach lock is never held while waiting
 * for another lock: the task manager calls the reach test inside its own
 * exclusive lock.
 */
class ProtectedRoutePlanner {
public:
  /** the most solution points handed to the glide computer */
  static constexpr std::size_t MAX_SOLUTION = 64;

private:
  const Airspaces &airspaces;
  AirspacePredicate condition;

  mutable std::mutex route_mutex;
  RoutePlannerGlue &glue;

  mutable std::mutex reach_mutex;
  RoutePolars rpolars_reach;
  ReachFan reach_terrain, reach_working;

public:
  /**
   * @param condition which airspaces the route avoids (besides the
   * altitude band); empty for all
   */
  ProtectedRoutePlanner(RoutePlannerGlue &_glue, const Airspaces &_airspaces,
                        AirspacePredicate _condition = {}) noexcept
    :airspaces(_airspaces), condition(std::move(_condition)), glue(_glue) {}

  ProtectedRoutePlanner(const ProtectedRoutePlanner &) = delete;
  ProtectedRoutePlanner &operator=(const ProtectedRoutePlanner &) = delete;

  /** Changes the airspace condition (under the route lock). */
  void SetCondition(AirspacePredicate _condition);

  void SetTerrain(const RasterTerrain *terrain) noexcept;

  void SetPolars(const GlideSettings &settings, const RoutePlannerConfig &config,
                 const GlidePolar &task_polar, const GlidePolar &safety_polar,
                 const SpeedVector &wind, int working_height) noexcept;

  void SolveReach(const AGeoPoint &origin, const RoutePlannerConfig &config,
                  int ceiling, bool do_solve);

  void ClearReach() noexcept;

  bool Solve(const AGeoPoint &origin, const AGeoPoint &destination,
             const RoutePlannerConfig &config, int ceiling);

  /** The route of the last solve: at most MAX_SOLUTION points, those
      nearest the aircraft when there are more. */
  RoutePlanner::Solution GetSolution() const;

  GeoPoint Intersection(const AGeoPoint &origin,
                                      const AGeoPoint &destination) const noexcept;

  int GetTerrainBase() const noexcept;

  ReachResult FindPositiveArrival(const AGeoPoint &destination) const noexcept;

  /** Whether the terrain reach holds vertices (its arrival answers count). */
  bool HasTerrainReach() const noexcept;

  /** Calls @p f with the terrain reach fan under the reach lock. */
  template<typename F>
  void VisitReach(F &&f) const {
    const std::lock_guard lock{reach_mutex};
    f(std::as_const(reach_terrain));
  }

  /** Calls @p f with the terrain and the working reach fans under the
      reach lock. */
  template<typename F>
  void VisitReaches(F &&f) const {
    const std::lock_guard lock{reach_mutex};
    f(std::as_const(reach_terrain), std::as_const(reach_working));
  }

  /** Both fans cleared, the planner reset. */
  void Reset() noexcept;
};

/** The landable screening of the abort and alternate tasks through the reach. */
class ReachIntersectionTest final : public AbortIntersectionTest {
  const ProtectedRoutePlanner *route = nullptr;

public:
  void SetRoute(const ProtectedRoutePlanner *_route) noexcept {
    route = _route;
  }

  bool Intersects(const AGeoPoint &destination) override;
};

/**
 * The reachability code of a landable from a reach answer for its
 * location at elevation + safety height: 1 not reachable straight, 3
 * reachable straight only, 4 reachable around terrain too (or the reach
 * is off).
 */
[[gnu::pure]] unsigned
LandableReachability(const ReachResult &r, int required_altitude,
                     RoutePlannerConfig::ReachMode reach_mode) noexcept;
