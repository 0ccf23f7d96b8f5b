#include "GlideComputerTaskEvents.hpp"
#include "GlideComputer.hpp"
#include "GlideComputerHooks.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"

void
GlideComputerTaskEvents::EnterTransition(const TaskWaypoint &) noexcept
{
  logger_fast_ticks();
}

void
GlideComputerTaskEvents::ExitTransition(const TaskWaypoint &) noexcept
{
}

void
GlideComputerTaskEvents::ActiveAdvanced(const TaskWaypoint &, unsigned) noexcept
{
  queue_glide_computer_event(GCE_TASK_NEXTWAYPOINT);
}

void
GlideComputerTaskEvents::RequestArm(const TaskWaypoint &) noexcept
{
  queue_glide_computer_event(GCE_ARM_READY);
}

void
GlideComputerTaskEvents::TaskStart() noexcept
{
  queue_glide_computer_event(GCE_TASK_START);
  if (glide_computer != nullptr)
    glide_computer->OnStartTask();
}

void
GlideComputerTaskEvents::TaskFinish() noexcept
{
  queue_glide_computer_event(GCE_TASK_FINISH);
}
