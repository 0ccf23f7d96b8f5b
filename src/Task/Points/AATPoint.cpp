#include "Task/Points/AATPoint.hpp"
#include "Task/Points/DoubleDistance.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

#include <cmath>

void
AATPoint::SetTargetFromRangeRadial(double range, Angle radial,
                                   const FlatProjection &projection) noexcept
{
  const OrderedTaskPoint *previous = GetPrevious();
  const FlatPoint center = projection.ProjectDouble(GetLocation());
  const FlatPoint search = projection.ProjectDouble(range >= 0 ? GetLocationMax()
                                                               : GetLocationMin());
  const double r = std::fabs(range) * (search - center).Magnitude();

  Angle leg = Angle::Zero();
  if (previous != nullptr) {
    const FlatPoint origin = projection.ProjectDouble(previous->GetLocationRemaining());
    const FlatPoint d = center - origin;
    leg = Angle::FromXY(d.x, d.y);
  }

  const Angle theta = radial - leg;
  const auto [s, c] = theta.SinCos();
  target_location = projection.UnprojectDouble(center + FlatPoint(r * c, -r * s));
}

bool
AATPoint::SetRange(double range, bool force) noexcept
{
  if (target_locked)
    return false;

  switch (GetActiveState()) {
  case ActiveState::CurrentActive:
    if (HasEntered() && !force)
      return false;
    break;

  case ActiveState::AfterActive:
    break;

  case ActiveState::BeforeActive:
    return false;
  }

  target_location = GetLocationMin().Interpolate(GetLocationMax(), range);
  return true;
}

double
AATPoint::DoubleLegDistance(const GeoPoint &location) const noexcept
{
  const OrderedTaskPoint *previous = GetPrevious(), *next = GetNext();
  if (previous == nullptr || next == nullptr)
    return -1;
  return DoubleDistance(previous->GetLocationRemaining(), location,
                        next->GetLocationRemaining());
}

bool
AATPoint::IsCloseToTarget(const AircraftState &state) const noexcept
{
  if (GetPrevious() == nullptr || GetNext() == nullptr || !state.location.IsValid())
    return false;
  return DoubleLegDistance(state.location) >= DoubleLegDistance(target_location);
}

bool
AATPoint::CheckTargetInside(const AircraftState &state) noexcept
{
  if (GetActiveState() == ActiveState::CurrentActive && target_locked)
    return false;

  if (GetPrevious() == nullptr || GetNext() == nullptr)
    return false;

  const double d_aircraft = DoubleLegDistance(state.location);
  if (d_aircraft > DoubleLegDistance(target_location) &&
      d_aircraft <= DoubleLegDistance(GetLocationMax())) {
    target_location = state.location;
    return true;
  }

  return false;
}

bool
AATPoint::UpdateSampleNear(const AircraftState &state, const FlatProjection &projection)
{
  if (!IsInSector(state))
    return false;

  bool changed = AddInsideSample(state, projection);
  changed |= CheckTargetInside(state);
  return changed;
}

bool
AATPoint::Equals(const OrderedTaskPoint &other) const noexcept
{
  if (!OrderedTaskPoint::Equals(other))
    return false;

  const auto &o = static_cast<const AATPoint &>(other);
  return o.target_locked == target_locked && o.target_location == target_location;
}

const GeoPoint &
AATPoint::GetLocationRemaining() const noexcept
{
  if (GetActiveState() != ActiveState::BeforeActive)
    return target_location;
  return HasSampled() ? GetLocationMax() : GetLocationMin();
}
