#include "Task/Points/TaskLeg.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

const GeoVector &
TaskLeg::VectorCache::Calc(const GeoPoint &a, const GeoPoint &b) noexcept
{
  if (value.distance < 0 || !(a == origin) || !(b == destination)) {
    origin = a;
    destination = b;
    value = GeoVector(a, b);
  }
  return value;
}

double
TaskLeg::DistanceCache::Calc(const GeoPoint &a, const GeoPoint &b) noexcept
{
  if (value < 0 || !(a == origin) || !(b == destination)) {
    origin = a;
    destination = b;
    value = a.EllipsoidDistance(b);
  }
  return value;
}

const OrderedTaskPoint *
TaskLeg::GetOrigin() const noexcept
{
  return destination.GetPrevious();
}

GeoVector
TaskLeg::CalcPlannedVector() noexcept
{
  const OrderedTaskPoint *origin = GetOrigin();
  if (origin == nullptr)
    return GeoVector::Zero();
  return cache_planned.Calc(origin->GetLocationRemaining(), destination.GetLocationRemaining());
}

GeoVector
TaskLeg::CalcRemainingVector(const GeoPoint &location) noexcept
{
  switch (destination.GetActiveState()) {
  case OrderedTaskPoint::ActiveState::AfterActive:
    return CalcPlannedVector();

  case OrderedTaskPoint::ActiveState::CurrentActive:
    if (!location.IsValid())
      return GeoVector::Zero();
    return cache_remaining.Calc(location, destination.GetLocationRemaining());

  case OrderedTaskPoint::ActiveState::BeforeActive:
    break;
  }

  return GeoVector::Zero();
}

GeoVector
TaskLeg::CalcTravelledVector(const GeoPoint &location) noexcept
{
  const OrderedTaskPoint *origin = GetOrigin();

  switch (destination.GetActiveState()) {
  case OrderedTaskPoint::ActiveState::CurrentActive:
    if (origin == nullptr) {
      if (!location.IsValid())
        return GeoVector::Zero();
      return GeoVector(0, location.EllipsoidBearing(destination.GetLocationRemaining()));
    }
    if (destination.HasEntered())
      return cache_travelled.Calc(origin->GetLocationScored(),
                                  destination.GetLocationScored());
    if (!location.IsValid())
      return GeoVector::Zero();
    return cache_travelled.Calc(origin->GetLocationScored(), location);

  case OrderedTaskPoint::ActiveState::BeforeActive:
    if (origin == nullptr)
      return GeoVector::Zero();
    return cache_travelled.Calc(origin->GetLocationScored(), destination.GetLocationScored());

  case OrderedTaskPoint::ActiveState::AfterActive:
    if (origin == nullptr || !origin->HasEntered())
      return GeoVector::Zero();
    return cache_travelled.Calc(origin->GetLocationScored(),
                                location.IsValid() ? location
                                                   : destination.GetLocationScored());
  }

  return GeoVector::Zero();
}

double
TaskLeg::ScanDistanceRemaining(const GeoPoint &location) noexcept
{
  vector_remaining = CalcRemainingVector(location);
  return vector_remaining.distance;
}

double
TaskLeg::ScanDistancePlanned() noexcept
{
  vector_planned = CalcPlannedVector();
  return vector_planned.distance;
}

double
TaskLeg::ScanDistanceTravelled(const GeoPoint &location) noexcept
{
  vector_travelled = CalcTravelledVector(location);
  return vector_travelled.distance;
}

double
TaskLeg::ScanDistanceNominal() const noexcept
{
  const OrderedTaskPoint *origin = GetOrigin();
  if (origin == nullptr)
    return 0;
  return cache_nominal.Calc(origin->GetLocation(), destination.GetLocation());
}

double
TaskLeg::ScanDistanceMax() const noexcept
{
  const OrderedTaskPoint *origin = GetOrigin();
  if (origin == nullptr)
    return 0;
  return cache_max.Calc(origin->GetLocationMax(), destination.GetLocationMax());
}

double
TaskLeg::ScanDistanceMin() const noexcept
{
  const OrderedTaskPoint *origin = GetOrigin();
  if (origin == nullptr)
    return 0;
  return cache_min.Calc(origin->GetLocationMin(), destination.GetLocationMin());
}

double
TaskLeg::ScanDistanceMaxTotal() const noexcept
{
  const OrderedTaskPoint *origin = GetOrigin();
  if (origin == nullptr)
    return 0;
  return cache_max_total.Calc(origin->GetSearchMaxTotal().GetLocation(),
                              destination.GetSearchMaxTotal().GetLocation());
}
