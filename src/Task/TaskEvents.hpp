#pragma once

class TaskPoint;
class TaskWaypoint;
class OrderedTaskPoint;

/**
 * What the task engine tells the glide computer while a task is flown.  Called
 * on the calculation thread inside the task manager's exclusive lock: a receiver
 * must not call back into the task manager.
 */
class TaskEvents {
public:
  virtual ~TaskEvents() = default;

  /** The aircraft entered the zone of @p point. */
  virtual void EnterTransition(const TaskWaypoint &point) noexcept = 0;

  /** The aircraft left the zone of @p point. */
  virtual void ExitTransition(const TaskWaypoint &point) noexcept = 0;

  /** The task advanced; @p point is the new active point at @p index. */
  virtual void ActiveAdvanced(const TaskWaypoint &point, unsigned index) noexcept = 0;

  /** The advance waits for the pilot to arm it at @p point. */
  virtual void RequestArm(const TaskWaypoint &point) noexcept = 0;

  virtual void TaskStart() noexcept = 0;

  virtual void TaskFinish() noexcept = 0;
};
