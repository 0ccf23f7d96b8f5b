#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Task/Advance/TaskAdvance.hpp"
#include "Task/File/DefaultTask.hpp"
#include "Task/File/TaskXml.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"

ProtectedTaskManager::ProtectedTaskManager(TaskManager &_task_manager,
                                           const TaskBehaviour &behaviour) noexcept
  : task_manager(_task_manager), task_behaviour(behaviour) {}

ProtectedTaskManager::~ProtectedTaskManager() noexcept
{
  ExclusiveLease lease(*this);
  lease->SetIntersectionTest(nullptr);
}

bool
ProtectedTaskManager::Commit(const OrderedTask &task)
{
  ExclusiveLease lease(*this);
  return lease->Commit(task);
}

void
ProtectedTaskManager::SetGlidePolar(const GlidePolar &polar)
{
  ExclusiveLease lease(*this);
  lease->SetGlidePolar(polar);
}

void
ProtectedTaskManager::SetTrueAirspeedRatio(double ratio)
{
  ExclusiveLease lease(*this);
  lease->SetTrueAirspeedRatio(ratio);
}

void
ProtectedTaskManager::SetRoutePlanner(const ProtectedRoutePlanner *planner)
{
  /* the calculation thread may be inside the test: change it under the lock */
  ExclusiveLease lease(*this);
  intersection_test.SetRoute(planner);
  lease->SetIntersectionTest(&intersection_test);
}

void
ProtectedTaskManager::IncrementActiveTaskPoint(int offset)
{
  ExclusiveLease lease(*this);
  lease->IncrementActiveTaskPoint(offset);
}

bool
ProtectedTaskManager::DoGoto(WaypointPtr waypoint)
{
  if (waypoint == nullptr)
    return false;

  last_used_waypoints_add(waypoint->id);

  ExclusiveLease lease(*this);
  return lease->DoGoto(std::move(waypoint));
}

void
ProtectedTaskManager::Reset()
{
  ExclusiveLease lease(*this);
  lease->Reset();
}

void
ProtectedTaskManager::ResetTask()
{
  ExclusiveLease lease(*this);
  lease->ResetActiveTask();
}

void
ProtectedTaskManager::SetPevStartWindow(int32_t open, int32_t close)
{
  ExclusiveLease lease(*this);
  lease->SetPevStartWindow(open, close);
}

bool
ProtectedTaskManager::TargetLock(unsigned index, bool lock)
{
  ExclusiveLease lease(*this);
  return lease->TargetLock(index, lock);
}

void
ProtectedTaskManager::AdvanceOrArm(int offset)
{
  ExclusiveLease lease(*this);
  TaskAdvance &advance = lease->GetTaskAdvance();

  bool increment = false;
  switch (advance.GetState()) {
  case TaskAdvance::State::Manual:
  case TaskAdvance::State::Auto:
    increment = true;
    break;

  case TaskAdvance::State::StartArmed:
  case TaskAdvance::State::TurnArmed:
    if (offset > 0)
      increment = true;
    else
      advance.SetArmed(false);
    break;

  case TaskAdvance::State::StartDisarmed:
  case TaskAdvance::State::TurnDisarmed:
    if (offset > 0)
      advance.SetArmed(true);
    else
      increment = true;
    break;
  }

  if (!increment)
    return;

  OrderedTask &task = lease->GetOrderedTask();
  const unsigned before = task.GetActiveTaskPointIndex();
  lease->IncrementActiveTaskPoint(offset);

  /* entered before: reset, so that the entry is detected again; a point
     that stays active (the finish, another mode) keeps its record */
  const unsigned index = task.GetActiveTaskPointIndex();
  if (index != before && index < task.TaskSize()) {
    OrderedTaskPoint *tp = task.GetPoint(index);
    if (tp->HasEntered())
      tp->Reset();
  }
}

bool
ProtectedTaskManager::InsertMatPoint(WaypointPtr waypoint)
{
  ExclusiveLease lease(*this);
  return lease->InsertMatPoint(std::move(waypoint));
}

WaypointPtr
ProtectedTaskManager::GetActiveWaypoint() const
{
  Lease lease(*this);
  const TaskWaypoint *tp = lease->GetActiveTaskPoint();
  return tp != nullptr ? tp->GetWaypointPtr() : nullptr;
}

OrderedTaskSettings
ProtectedTaskManager::GetOrderedTaskSettings() const
{
  Lease lease(*this);
  return lease->GetOrderedTask().GetOrderedTaskSettings();
}

std::unique_ptr<OrderedTask>
ProtectedTaskManager::TaskClone() const
{
  Lease lease(*this);
  return lease->GetOrderedTask().Clone(task_behaviour);
}

void
ProtectedTaskManager::TaskSave(Path path) const
{
  /* only the clone holds the lock; the file is written without it */
  const auto task = TaskClone();
  SaveTask(path, *task);
}

void
ProtectedTaskManager::TaskSaveDefault() const
{
  const auto task = TaskClone();
  SaveDefaultTask(*task);
}
