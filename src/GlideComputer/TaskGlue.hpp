#pragma once

#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/TaskStats.hpp"
#include "Task/Manager/TaskCommonStats.hpp"
#include "FlightData/Validity.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "TraceRecorder.hpp"
#include "Contest/ContestScorer.hpp"
#include "Contest/ContestSolverSet.hpp"

#include <mutex>
#include <vector>

struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
class ProtectedTaskManager;
class ProtectedRoutePlanner;
class RasterTerrain;
class Waypoints;

/** The task statistics that the task step copies each fix. */
struct TaskInfo {
  TaskStats task_stats;
  TaskStats ordered_task_stats;
  TaskCommonStats common_stats;

  void Reset() noexcept {
    task_stats.Reset();
    ordered_task_stats.Reset();
    common_stats.Reset();
  }
};

/**
 * The route and reach over terrain, solved at most every 5 s each (or at
 * once when the active task point or the task mode changed).
 */
class GlideComputerRoute {
  ProtectedRoutePlanner *planner;
  const RasterTerrain *terrain = nullptr;

  double last_route_time, last_reach_time;
  unsigned last_active_index;
  int last_task_mode;

public:
  explicit GlideComputerRoute(ProtectedRoutePlanner *_planner) noexcept
    :planner(_planner) {
    ResetFlight();
  }

  void SetTerrain(const RasterTerrain *_terrain) noexcept;

  ProtectedRoutePlanner *GetPlanner() noexcept {
    return planner;
  }

  void ResetFlight() noexcept;

  void Update(const MoreData &basic, DerivedInfo &calculated, const TaskInfo &task,
              unsigned active_index, int task_mode,
              const ComputerSettings &settings);

private:
  /** The 5-s rule: whether to solve now; updates @p last. */
  static bool Due(double &last, double clock) noexcept;
};

/**
 * The trail of the waypoints that the flight passed near.  The calculation
 * thread updates it under its lock; other threads read under Lock().
 */
class NearestTrail {
public:
  static constexpr double RANGE = 15000;
  static constexpr double STRAIGHT_DEGREES = 25;

  struct Node {
    WaypointPtr waypoint;
    GeoPoint location;
    double distance;
    /** from the previous node's closest location; 0 for the first */
    double leg_distance;
    Angle leg_bearing;
  };

private:
  const Waypoints *waypoints;
  std::vector<Node> nodes;

  mutable std::mutex mutex;

public:
  explicit NearestTrail(const Waypoints *_waypoints) noexcept
    :waypoints(_waypoints) {}

  [[nodiscard]] std::unique_lock<std::mutex> Lock() const noexcept {
    return std::unique_lock<std::mutex>{mutex};
  }

  /** Under Lock() on other threads than the calculation thread. */
  const std::vector<Node> &GetNodes() const noexcept {
    return nodes;
  }

  /** A copy taken under the lock. */
  std::vector<Node> CopyNodes() const {
    const std::lock_guard<std::mutex> lock{mutex};
    return nodes;
  }

  void Clear() noexcept {
    const std::lock_guard<std::mutex> lock{mutex};
    nodes.clear();
  }

  void Update(const GeoPoint &location);

private:
  void UpdateLeg(std::size_t i) noexcept;
};

/**
 * Stores the automatic MacCready value @p mc with @p clock as its stamp,
 * unless it is within 0.05 m/s of the stored one (which then keeps its
 * stamp).
 */
void
StoreAutoMacCready(DerivedInfo &calculated, double mc, double clock) noexcept;

/**
 * Binds the task engine into the per-fix pipeline: the task manager's
 * update with the automatic MacCready, the route and reach, and the
 * automatic take-off task.
 */
class TaskGlue {
  ProtectedTaskManager *task_manager;
  GlideComputerRoute route;

  AircraftState last_state;
  bool last_state_available = false;
  Validity last_full_update;

  bool takeoff_task_done = false;
  /** the flight state was on the ground since the reset or the last
      take-off: a flight without it began in the air */
  bool seen_on_ground = false;

  TaskInfo task;

  TraceRecorder trace_recorder;
  ContestScorer contest;

  /** The log book's score of the flight. */
  ContestSolverSet flight_scorer;

public:
  TaskGlue(ProtectedTaskManager *_task_manager,
           ProtectedRoutePlanner *route_planner) noexcept;

  void SetTerrain(const RasterTerrain *terrain) noexcept {
    route.SetTerrain(terrain);
  }

  const TaskInfo &GetTaskInfo() const noexcept {
    return task;
  }

  /** The statistics frozen at the task finish come back after a landing. */
  void SetTaskInfo(const TaskInfo &_task) noexcept {
    task = _task;
  }

  void ResetFlight() noexcept;

  TraceRecorder &GetTraceRecorder() noexcept {
    return trace_recorder;
  }

  const TraceRecorder &GetTraceRecorder() const noexcept {
    return trace_recorder;
  }

  const ContestScorer &GetContest() const noexcept {
    return contest;
  }

  /** Take-off and a new flight: the traces and the contest start over. */
  void ResetTraceAndContest() noexcept;

  void UpdateTask(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings, bool force);

  void UpdateRoute(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings);

  void CreateTakeoffTask(const MoreData &basic, const DerivedInfo &calculated, Waypoints *waypoints);

  void IdleStep(const MoreData &basic, DerivedInfo &calculated,
                const ComputerSettings &settings, bool exhaustive);

private:
  void UpdateTrace(const MoreData &basic, const DerivedInfo &calculated,
                   const ComputerSettings &settings);
  void ContestStep(const MoreData &basic, DerivedInfo &calculated,
                   const ComputerSettings &settings, bool exhaustive);
};
