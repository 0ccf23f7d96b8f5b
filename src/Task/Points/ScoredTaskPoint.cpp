#include "Task/Points/ScoredTaskPoint.hpp"

ScoredTaskPoint::ScoredTaskPoint(const GeoPoint &location, bool boundary_scored) noexcept
  : SampledTaskPoint(location, boundary_scored)
{
  state_entered.Reset();
  state_exited.Reset();
}

void
ScoredTaskPoint::Reset() noexcept
{
  ResetSampled();
  state_entered.Reset();
  state_exited.Reset();
}

bool
ScoredTaskPoint::CheckEnterTransition(const AircraftState &now,
                                      const AircraftState &last) const noexcept
{
  return IsInSector(now) && !IsInSector(last) &&
    TransitionConstraint(now.location, last.location);
}

bool
ScoredTaskPoint::CheckExitTransition(const AircraftState &now,
                                     const AircraftState &last) const noexcept
{
  return ScoredTaskPoint::CheckEnterTransition(last, now);
}

bool
ScoredTaskPoint::TransitionEnter(const AircraftState &now, const AircraftState &last) noexcept
{
  if (!CheckEnterTransition(now, last))
    return false;

  if (EntryPrecondition() && !(IsScoredOnEntry() && HasEntered()))
    state_entered = now;
  return true;
}

bool
ScoredTaskPoint::TransitionExit(const AircraftState &now, const AircraftState &last,
                                const FlatProjection &projection)
{
  if (!CheckExitTransition(now, last))
    return false;

  if (IsScoredOnExit())
    ClearSampleAllButLast(last, projection);
  state_exited = last;
  return true;
}
