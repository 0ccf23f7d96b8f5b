#include "Task/Points/StartPoint.hpp"
#include "Task/Points/DoubleDistance.hpp"

#include <cmath>

StartPoint::StartPoint(std::unique_ptr<ObservationZonePoint> &&oz, WaypointPtr waypoint,
                       const TaskBehaviour &behaviour,
                       const OrderedTaskSettings &settings) noexcept
  : OrderedTaskPoint(TaskPointType::Start, std::move(oz), std::move(waypoint), behaviour,
                     false),
    margin_start_speed(behaviour.start_max_speed_margin),
    margin_start_height(behaviour.start_max_height_margin),
    constraints(settings.start_constraints) {}

void
StartPoint::SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept
{
  OrderedTaskPoint::SetTaskBehaviour(behaviour);
  margin_start_speed = behaviour.start_max_speed_margin;
  margin_start_height = behaviour.start_max_height_margin;
}

void
StartPoint::SetOrderedTaskSettings(const OrderedTaskSettings &settings) noexcept
{
  OrderedTaskPoint::SetOrderedTaskSettings(settings);
  constraints = settings.start_constraints;
}

bool
StartPoint::CheckHeight(const AircraftState &state, double margin) const noexcept
{
  if (constraints.max_height == 0 || constraints.fai_start)
    return true;

  double limit = constraints.max_height + margin;
  if (constraints.max_height_ref == AltitudeReference::Agl)
    limit += GetWaypoint().GetElevationOr0();
  return state.altitude <= limit;
}

bool
StartPoint::CheckSpeed(const AircraftState &state, double margin) const noexcept
{
  if (constraints.max_speed == 0 || constraints.fai_start)
    return true;
  return state.ground_speed <= constraints.max_speed + margin;
}

bool
StartPoint::IsInSector(const AircraftState &state) const noexcept
{
  return OrderedTaskPoint::IsInSector(state) && CheckHeight(state, 0);
}

unsigned
TimeOfDay(double time) noexcept
{
  if (!std::isfinite(time))
    return 0;
  /* fmod instead of adding days one by one: a far negative time must not spin */
  double t = std::fmod(time, 86400.);
  if (t < 0)
    t += 86400.;
  return static_cast<unsigned>(t) % 86400;
}

bool
IsTimeOfDayBefore(unsigned a, unsigned b) noexcept
{
  const unsigned d = (b + 86400 - a % 86400) % 86400;
  return d >= 1 && d <= 43200;
}

bool
StartPoint::CheckExitTransition(const AircraftState &now,
                                const AircraftState &last) const noexcept
{
  if (constraints.open_time >= 0 &&
      IsTimeOfDayBefore(TimeOfDay(last.time), unsigned(constraints.open_time)))
    return false;

  if (constraints.close_time >= 0 &&
      !IsTimeOfDayBefore(TimeOfDay(now.time), unsigned(constraints.close_time)))
    return false;

  if (!CheckSpeed(now, margin_start_speed) || !CheckSpeed(last, margin_start_speed))
    return false;

  const bool now_height_ok = CheckHeight(now, 0);
  const bool last_height_ok = CheckHeight(last, 0);
  if (now_height_ok && last_height_ok)
    return ScoredTaskPoint::CheckExitTransition(now, last);

  if (!now_height_ok && last_height_ok &&
      TransitionConstraint(now.location, last.location) &&
      GetObservationZone().IsInSector(last.location))
    /* climbed out through the top */
    return GetObservationZone().CanStartThroughTop();

  return false;
}

void
StartPoint::Reset() noexcept
{
  OrderedTaskPoint::Reset();
  best_start.SetInvalid();
}

void
StartPoint::FindBestStart(const AircraftState &state, const GeoPoint &next) noexcept
{
  const SearchPointVector &boundary = GetBoundaryPoints();
  const SearchPoint *best = nullptr;
  double best_distance = 0;
  for (const SearchPoint &p : boundary) {
    const double d = DoubleDistance(state.location, p.GetLocation(), next);
    if (best == nullptr || d < best_distance) {
      best = &p;
      best_distance = d;
    }
  }

  if (best == nullptr)
    return;

  best_start = best->GetLocation();
  SetSearchMin(*best);
}

const GeoPoint &
StartPoint::GetLocationRemaining() const noexcept
{
  if (GetActiveState() == ActiveState::CurrentActive && best_start.IsValid())
    return best_start;
  return GetLocationMin();
}
