#pragma once

#include "Task/TaskEvents.hpp"

class GlideComputer;

/**
 * The task engine's events in the running program: each queues its
 * glide-computer event for the input events, and a task start tells the
 * glide computer.  Called on the calculation thread inside the task
 * manager's lock.
 */
class GlideComputerTaskEvents final : public TaskEvents {
  GlideComputer *glide_computer = nullptr;

public:
  /** The glide computer told of task starts; null for none. */
  void SetGlideComputer(GlideComputer *gc) noexcept {
    glide_computer = gc;
  }

  void EnterTransition(const TaskWaypoint &point) noexcept override;
  void ExitTransition(const TaskWaypoint &point) noexcept override;
  void ActiveAdvanced(const TaskWaypoint &point, unsigned index) noexcept override;
  void RequestArm(const TaskWaypoint &point) noexcept override;
  void TaskStart() noexcept override;
  void TaskFinish() noexcept override;
};
