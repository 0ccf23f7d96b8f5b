#include "Task/Points/UnorderedTaskPoint.hpp"
#include "TaskGlide/TaskBehaviour.hpp"

UnorderedTaskPoint::UnorderedTaskPoint(WaypointPtr waypoint,
                                       const TaskBehaviour &behaviour) noexcept
  : TaskWaypoint(TaskPointType::Unordered, std::move(waypoint)),
    safety_height_arrival(behaviour.safety_height_arrival) {}

void
UnorderedTaskPoint::SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept
{
  safety_height_arrival = behaviour.safety_height_arrival;
}

GeoVector
UnorderedTaskPoint::GetVectorRemaining(const GeoPoint &reference) const noexcept
{
  if (!reference.IsValid())
    return GeoVector::Invalid();
  return GeoVector(reference, GetLocationRemaining());
}
