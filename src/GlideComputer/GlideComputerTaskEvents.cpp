#include "GlideComputerTaskEvents.hpp"
#include "GlideComputer.hpp"
#include "Hooks.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"

/* the glide-computer event numbers of the input events */
static constexpr unsigned GCE_TASK_NEXTWAYPOINT = 20;
static constexpr unsigned GCE_TASK_START = 21;
static constexpr unsigned GCE_TASK_FINISH = 22;
static constexpr unsigned GCE_ARM_READY = 24;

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
