#pragma once

#include "Foundation/OS/Path.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

class OrderedTask;
class TaskManager;

/**
 * The task manager of the running system behind a reader/writer lock.
 * Writers hold it exclusively for one operation, readers share it and copy
 * out what they need.  The calculation thread holds it exclusively for its
 * whole task step.
 */
class ProtectedTaskManager {
  TaskManager &task_manager;
  mutable std::shared_mutex mutex;

  /** The behaviour that clones of the ordered task receive. */
  const TaskBehaviour &task_behaviour;

  ReachIntersectionTest intersection_test;

public:
  /** Exclusive access for one operation (or one task step). */
  class ExclusiveLease {
    std::unique_lock<std::shared_mutex> lock;
    TaskManager &manager;

  public:
    explicit ExclusiveLease(ProtectedTaskManager &p)
      : lock(p.mutex), manager(p.task_manager) {}

    TaskManager *operator->() const noexcept { return &manager; }
    TaskManager &operator*() const noexcept { return manager; }
  };

  /** Shared access: read and copy. */
  class Lease {
    std::shared_lock<std::shared_mutex> lock;
    const TaskManager &manager;

  public:
    explicit Lease(const ProtectedTaskManager &p)
      : lock(p.mutex), manager(p.task_manager) {}

    const TaskManager *operator->() const noexcept { return &manager; }
    const TaskManager &operator*() const noexcept { return manager; }
  };

  ProtectedTaskManager(TaskManager &task_manager, const TaskBehaviour &behaviour) noexcept;

  /** Withdraws the intersection test from the task manager. */
  ~ProtectedTaskManager() noexcept;

  ProtectedTaskManager(const ProtectedTaskManager &) = delete;
  ProtectedTaskManager &operator=(const ProtectedTaskManager &) = delete;

  /* exclusive operations */

  bool Commit(const OrderedTask &task);
  void SetGlidePolar(const GlidePolar &polar);
  void SetTrueAirspeedRatio(double ratio);

  /** Landables are screened through the planner's reach from now on; null for none. */
  void SetRoutePlanner(const ProtectedRoutePlanner *planner);

  void IncrementActiveTaskPoint(int offset);

  /** Puts the waypoint first among the recently used ones, then goes to it. */
  bool DoGoto(WaypointPtr waypoint);

  void Reset();
  void ResetTask();

  /** The start window that a pilot event opened, seconds of the day (close -1: open end). */
  void SetPevStartWindow(int32_t open, int32_t close);

  bool TargetLock(unsigned index, bool lock);

  /**
   * The task advance buttons: moves on, arms or disarms by the advance state;
   * a point moved back to that was entered before must be entered again.
   */
  void AdvanceOrArm(int offset);

  /** The MAT point inserted before the last point. */
  bool InsertMatPoint(WaypointPtr waypoint);

  /* shared operations */

  /** The waypoint of the active point; null when there is none. */
  WaypointPtr GetActiveWaypoint() const;

  OrderedTaskSettings GetOrderedTaskSettings() const;

  /** A copy of the ordered task for editing, owned by the caller. */
  std::unique_ptr<OrderedTask> TaskClone() const;

  /* the file is written outside the lock, from a clone */

  /** Writes the ordered task as a task file; @throws on failure. */
  void TaskSave(Path path) const;

  /** Writes the ordered task as the default task; @throws on failure. */
  void TaskSaveDefault() const;
};
