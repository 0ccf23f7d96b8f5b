#include "Task/Unordered/GotoTask.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"

#include <cmath>

GotoTask::GotoTask(const TaskBehaviour &behaviour, const Waypoints &_waypoints) noexcept
  : UnorderedTask(TaskType::Goto, behaviour), waypoints(_waypoints) {}

GotoTask::~GotoTask() = default;

bool
GotoTask::DoGoto(WaypointPtr waypoint)
{
  if (waypoint == nullptr)
    return false;

  if (!task_behaviour.goto_nonlandable && !waypoint->IsLandable())
    return false;

  tp = std::make_unique<UnorderedTaskPoint>(std::move(waypoint), task_behaviour);
  stats.start.Reset();
  SetForceFullUpdate();
  return true;
}

bool
GotoTask::TakeoffAutogoto(const GeoPoint &location, std::optional<double> elevation)
{
  if (tp != nullptr || !location.IsValid())
    return false;

  WaypointPtr waypoint = waypoints.GetNearestLandable(location, kTakeoffRange);
  if (waypoint == nullptr) {
    /* not in the database (its owner did not place one): a point of our own */
    Waypoint wp(location);
    wp.name = kTakeoffName;
    wp.shortname = kTakeoffName;
    wp.type = Waypoint::Type::Landable;
    if (elevation && std::isfinite(*elevation))
      wp.SetElevation(*elevation, ElevationSource::Terrain);
    waypoint = std::make_shared<const Waypoint>(std::move(wp));
  }

  return DoGoto(std::move(waypoint));
}

void
GotoTask::SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept
{
  UnorderedTask::SetTaskBehaviour(behaviour);
  if (tp != nullptr)
    tp->SetTaskBehaviour(task_behaviour);
}

void
GotoTask::AcceptTaskPointVisitor(TaskPointConstVisitor &visitor) const
{
  if (tp != nullptr)
    visitor.Visit(*tp);
}
