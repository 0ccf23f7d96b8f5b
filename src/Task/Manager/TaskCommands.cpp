#include "Task/Manager/TaskCommands.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/IntermediateTaskPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Unordered/GotoTask.hpp"

namespace {

[[gnu::pure]] bool
IsValid(const OrderedTask &task) noexcept
{
  return !IsError(task.CheckTask());
}

/** Commits @p task only when it validates. */
TaskEditResult
CommitIfValid(TaskManager &manager, OrderedTask &task)
{
  task.UpdateGeometry();
  if (!IsValid(task))
    return TaskEditResult::Invalid;

  manager.Commit(task);
  return TaskEditResult::Success;
}

/** The ordered task is not valid: go to the waypoint, or build a task from the goto. */
TaskEditResult
GotoInstead(TaskManager &manager, WaypointPtr waypoint)
{
  if (manager.GetMode() != TaskType::Goto)
    return manager.DoGoto(std::move(waypoint)) ? TaskEditResult::MutatedToGoto
                                               : TaskEditResult::Unmodified;

  const TaskWaypoint *goto_point = manager.GetGotoTask().GetActiveTaskPoint();
  if (goto_point == nullptr)
    return TaskEditResult::Unmodified;

  const auto task = manager.GetOrderedTask().Clone(manager.GetTaskBehaviour());
  AbstractTaskFactory &factory = task->GetFactory();

  const auto start = factory.CreateStart(goto_point->GetWaypointPtr());
  const auto finish = factory.CreateFinish(std::move(waypoint));
  if (start == nullptr || finish == nullptr || !factory.Append(*start, false) ||
      !factory.Append(*finish, false))
    return TaskEditResult::Unmodified;

  /* what was there before may still leave the task invalid: never commit that */
  task->UpdateGeometry();
  if (!IsValid(*task))
    return TaskEditResult::Invalid;

  manager.Commit(*task);
  return TaskEditResult::MutatedToOrdered;
}

} // namespace

TaskEditResult
AppendToTask(ProtectedTaskManager &task_manager, WaypointPtr waypoint)
{
  if (waypoint == nullptr)
    return TaskEditResult::Unmodified;

  ProtectedTaskManager::ExclusiveLease lease(task_manager);
  if (!lease->CheckOrderedTask())
    return GotoInstead(*lease, std::move(waypoint));

  const auto task = lease->GetOrderedTask().Clone(lease->GetTaskBehaviour());
  AbstractTaskFactory &factory = task->GetFactory();

  /* after the last point that is not a finish */
  unsigned position = task->TaskSize();
  while (position > 0 && task->GetPoint(position - 1)->GetType() == TaskPointType::Finish)
    --position;

  const auto point = factory.CreateIntermediate(std::move(waypoint));
  if (point == nullptr)
    return TaskEditResult::Unmodified;

  const bool placed = position == 0 ? factory.Append(*point, false)
                                    : factory.Insert(*point, position, false);
  if (!placed)
    return TaskEditResult::Unmodified;

  return CommitIfValid(*lease, *task);
}

TaskEditResult
InsertInTask(ProtectedTaskManager &task_manager, WaypointPtr waypoint)
{
  if (waypoint == nullptr)
    return TaskEditResult::Unmodified;

  ProtectedTaskManager::ExclusiveLease lease(task_manager);
  if (!lease->CheckOrderedTask())
    return GotoInstead(*lease, std::move(waypoint));

  const auto task = lease->GetOrderedTask().Clone(lease->GetTaskBehaviour());
  AbstractTaskFactory &factory = task->GetFactory();

  /* before the active point, but never before the start */
  unsigned position = task->GetActiveTaskPointIndex();
  while (position < task->TaskSize() &&
         task->GetPoint(position)->GetType() == TaskPointType::Start)
    ++position;

  if (position >= task->TaskSize())
    return TaskEditResult::Unmodified;

  const auto point = factory.CreateIntermediate(std::move(waypoint));
  if (point == nullptr || !factory.Insert(*point, position, false))
    return TaskEditResult::Unmodified;

  return CommitIfValid(*lease, *task);
}

TaskEditResult
ReplaceInTask(ProtectedTaskManager &task_manager, WaypointPtr waypoint)
{
  if (waypoint == nullptr)
    return TaskEditResult::Unmodified;

  ProtectedTaskManager::ExclusiveLease lease(task_manager);
  if (lease->GetOrderedTaskPointCount() == 0)
    return TaskEditResult::NoTask;

  const auto task = lease->GetOrderedTask().Clone(lease->GetTaskBehaviour());
  const unsigned position = task->GetActiveTaskPointIndex();
  if (position >= task->TaskSize() || !task->Relocate(position, std::move(waypoint)))
    return TaskEditResult::Unmodified;

  return CommitIfValid(*lease, *task);
}

TaskEditResult
RemoveFromTask(ProtectedTaskManager &task_manager, const WaypointPtr &waypoint)
{
  if (waypoint == nullptr)
    return TaskEditResult::Unmodified;

  ProtectedTaskManager::ExclusiveLease lease(task_manager);
  if (lease->GetOrderedTaskPointCount() == 0)
    return TaskEditResult::NoTask;

  const auto task = lease->GetOrderedTask().Clone(lease->GetTaskBehaviour());

  unsigned position = 0;
  const unsigned size = task->TaskSize();
  while (position < size && task->GetPoint(position)->GetWaypoint().id != waypoint->id)
    ++position;

  if (position == size)
    return TaskEditResult::Unmodified;

  AbstractTaskFactory &factory = task->GetFactory();
  if (!factory.Remove(position))
    return TaskEditResult::Unmodified;

  if (position + 1 == size)
    /* the end of the task was removed: make it end in a finish again */
    factory.CheckAddFinish();

  return CommitIfValid(*lease, *task);
}
