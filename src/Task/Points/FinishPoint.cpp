#include "Task/Points/FinishPoint.hpp"

#include <algorithm>

FinishPoint::FinishPoint(std::unique_ptr<ObservationZonePoint> &&oz, WaypointPtr waypoint,
                         const TaskBehaviour &behaviour,
                         const OrderedTaskSettings &settings) noexcept
  : OrderedTaskPoint(TaskPointType::Finish, std::move(oz), std::move(waypoint), behaviour,
                     false),
    constraints(settings.finish_constraints) {}

void
FinishPoint::SetOrderedTaskSettings(const OrderedTaskSettings &settings) noexcept
{
  OrderedTaskPoint::SetOrderedTaskSettings(settings);
  constraints = settings.finish_constraints;
}

bool
FinishPoint::IsInHeightLimit(const AircraftState &state) const noexcept
{
  if (constraints.min_height != 0) {
    double limit = constraints.min_height;
    if (constraints.min_height_ref == AltitudeReference::Agl)
      limit += GetBaseElevation();
    if (state.altitude < limit)
      return false;
  }

  if (constraints.fai_finish)
    return state.altitude > fai_finish_height;

  return true;
}

bool
FinishPoint::IsInSector(const AircraftState &state) const noexcept
{
  return OrderedTaskPoint::IsInSector(state) && IsInHeightLimit(state);
}

bool
FinishPoint::CheckEnterTransition(const AircraftState &now,
                                  const AircraftState &last) const noexcept
{
  return IsInHeightLimit(now) && IsInHeightLimit(last) &&
    OrderedTaskPoint::CheckEnterTransition(now, last);
}

bool
FinishPoint::EntryPrecondition() const noexcept
{
  const OrderedTaskPoint *previous = GetPrevious();
  if (previous == nullptr)
    return false;
  return previous->HasEntered() ||
    (previous->GetType() == TaskPointType::Start && previous->HasExited());
}

void
FinishPoint::Reset() noexcept
{
  OrderedTaskPoint::Reset();
  fai_finish_height = 0;
}

double
FinishPoint::GetElevation() const noexcept
{
  const double elevation = GetBaseElevation();
  const double rule = constraints.fai_finish
    ? fai_finish_height
    : constraints.min_height +
        (constraints.min_height_ref == AltitudeReference::Msl ? 0. : elevation);
  return std::max(rule, elevation + safety_height_arrival);
}
