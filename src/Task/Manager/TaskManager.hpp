#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "TaskGlide/TaskStats.hpp"
#include "Task/Manager/TaskCommonStats.hpp"
#include "Task/Unordered/AlternateTask.hpp"

#include <memory>
#include <optional>

class AATPoint;
class AbortIntersectionTest;
class Angle;
class GotoTask;
class OrderedTask;
class TaskAdvance;
class TaskEvents;
class Waypoints;
struct AircraftState;

/**
 * The tasks of the running system (ordered, goto, and the alternate task that
 * also serves as abort task), the task and safety polars, the mode and the
 * common statistics.  Not thread-safe: use it through ProtectedTaskManager.
 */
class TaskManager {
  GlidePolar glide_polar;
  GlidePolar safety_polar;

  TaskBehaviour task_behaviour;

  const Waypoints &waypoints;

  std::unique_ptr<OrderedTask> task_ordered;
  std::unique_ptr<GotoTask> task_goto;
  std::unique_ptr<AlternateTask> task_abort;

  TaskType mode = TaskType::None;
  AbstractTask *active_task = nullptr;

  /** What GetStats() gives without an active task. */
  TaskStats null_stats;

  TaskCommonStats common_stats;

public:
  TaskManager(const TaskBehaviour &behaviour, const Waypoints &waypoints);
  ~TaskManager();

  TaskManager(const TaskManager &) = delete;
  TaskManager &operator=(const TaskManager &) = delete;

  /* settings */

  const TaskBehaviour &GetTaskBehaviour() const noexcept { return task_behaviour; }
  void SetTaskBehaviour(const TaskBehaviour &behaviour);

  const GlidePolar &GetGlidePolar() const noexcept { return glide_polar; }
  const GlidePolar &GetSafetyPolar() const noexcept { return safety_polar; }

  /** The task polar; the safety polar is a copy at the safety MacCready. */
  void SetGlidePolar(const GlidePolar &polar) noexcept;
  void UpdateSafetyPolar() noexcept;
  void SetTrueAirspeedRatio(double ratio) noexcept;

  void SetTaskEvents(TaskEvents &events) noexcept;

  /** The test that screens the landables of the abort task; null for none. */
  void SetIntersectionTest(AbortIntersectionTest *test) noexcept;

  /* modes */

  TaskType GetMode() const noexcept { return mode; }

  /** @return the mode now in force (the old one when the new one is refused) */
  TaskType SetMode(TaskType mode) noexcept;

  /** Goto to the waypoint; the mode becomes goto on success. */
  bool DoGoto(WaypointPtr waypoint);

  /** Back to the ordered task when it has points, else to the goto. */
  bool Resume() noexcept;

  /**
   * At take-off: places the temporary "(takeoff)" point and, when no task is
   * active, goes to the nearest landable or to that point.
   */
  void TakeoffAutotask(const GeoPoint &location, std::optional<double> elevation,
                       Waypoints &waypoints);

  /** Takes over an edited copy of the ordered task; returns whether anything changed. */
  bool Commit(const OrderedTask &other);

  /** Moves the active point; below 0 in ordered mode selects the previous optional start. */
  void IncrementActiveTaskPoint(int offset) noexcept;

  /** Progress and statistics of all tasks back to the beginning; the mode stays. */
  void Reset();

  /** The active task back to the beginning, then the task flags of the common statistics. */
  void ResetActiveTask();

  /** Does the ordered task validate (a repeated point only warns)? */
  [[gnu::pure]] bool CheckOrderedTask() const noexcept;

  /** The MAT point inserted before the last point; false when the type does not allow it. */
  bool InsertMatPoint(WaypointPtr waypoint);

  /* per fix */

  bool Update(const AircraftState &state, const AircraftState &state_last);
  bool UpdateIdle(const AircraftState &state);
  bool UpdateAutoMC(const AircraftState &state, double fallback_mc);

  /* read access */

  const TaskStats &GetStats() const noexcept;
  const TaskStats &GetOrderedTaskStats() const noexcept;
  const TaskCommonStats &GetCommonStats() const noexcept { return common_stats; }

  /** The start window a pilot event opened; copied into the ordered task before each update. */
  void SetPevStartWindow(int32_t open, int32_t close) noexcept {
    common_stats.pev_start_window.open = open;
    common_stats.pev_start_window.close = close;
  }

  const AbstractTask *GetActiveTask() const noexcept { return active_task; }
  [[gnu::pure]] unsigned GetActiveTaskPointIndex() const noexcept;
  [[gnu::pure]] const TaskWaypoint *GetActiveTaskPoint() const noexcept;

  const OrderedTask &GetOrderedTask() const noexcept { return *task_ordered; }
  OrderedTask &GetOrderedTask() noexcept { return *task_ordered; }
  [[gnu::pure]] unsigned GetOrderedTaskPointCount() const noexcept;

  const GotoTask &GetGotoTask() const noexcept { return *task_goto; }
  const AlternateTask &GetAbortTask() const noexcept { return *task_abort; }
  const AlternateList &GetAlternates() const noexcept { return task_abort->GetAlternates(); }

  TaskAdvance &GetTaskAdvance() noexcept;
  const TaskAdvance &GetTaskAdvance() const noexcept;

  /* targets of the ordered task's area points */

  /** Through the range (-1..1) and radial; needs a valid task and an area point. */
  bool SetTarget(unsigned index, double range, Angle radial);
  bool SetTarget(unsigned index, const GeoPoint &location, bool override_lock);
  bool TargetLock(unsigned index, bool lock);

  /** The target's lock; false when the index is no area point. */
  [[gnu::pure]] bool IsTargetLocked(unsigned index) const noexcept;

  /** The target; invalid when the index is no area point. */
  [[gnu::pure]] GeoPoint GetTargetLocation(unsigned index) const noexcept;

  /** Risk MacCready for the height fraction (clamped to 0..1) and the risk factor. */
  [[gnu::const]] static double CalcRiskMC(double mc, double height_fraction,
                                          double gamma) noexcept;

  /** The common statistics for the state (also run by Update()). */
  void UpdateCommonStats(const AircraftState &state);

private:
  [[gnu::pure]] const AATPoint *GetAATPoint(unsigned index) const noexcept;
  AATPoint *GetEditableAATPoint(unsigned index) noexcept;

  void UpdateCommonStatsTimes(const AircraftState &state);
  void UpdateCommonStatsTask() noexcept;
  void UpdateCommonStatsWaypoints(const AircraftState &state);
  void UpdateCommonStatsPolar(const AircraftState &state);

  const GlidePolar &GetReachPolar() const noexcept;
};
