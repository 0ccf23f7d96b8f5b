#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/RandomGenerator.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <algorithm>

double
ObservationZonePoint::GetCylinderRadiusOrMinusOne() const noexcept
{
  if (GetShape() == Shape::Cylinder)
    return static_cast<const CylinderZone &>(*this).GetRadius();
  return -1;
}

OZBoundary
CylinderZone::GetBoundary() const
{
  OZBoundary boundary;
  boundary.reserve(20);
  const Angle step = Angle::HalfCircle() / 10;
  for (unsigned i = 0; i < 20; ++i)
    boundary.push_back(FindLatitudeLongitude(GetReference(), step * i, radius));
  return boundary;
}

void
CylinderZone::AppendArc(OZBoundary &boundary, Angle start, Angle end, double r) const
{
  const Angle step = Angle::HalfCircle() / 10;
  double last = end.AsBearing().Radians();
  if (!(last > start.Radians() + Angle::kFullTurn / 512))
    last += Angle::kFullTurn;

  /* the full turn is a little more than 2π: keep the step that lands on the
     end radial itself out */
  last -= 1e-9;

  /* at most 20 steps cover a full turn; the bound guards odd radials */
  Angle bearing = start + step;
  for (unsigned i = 0; i < 21 && bearing.Radians() < last; ++i, bearing += step)
    boundary.push_back(FindLatitudeLongitude(GetReference(), bearing.AsBearing(), r));
}

GeoPoint
CylinderZone::GetBoundaryPointToward(const GeoPoint &location) const noexcept
{
  if (IsInSector(location))
    return GeoPoint::Invalid();

  return FindLatitudeLongitude(GetReference(), GetReference().EllipsoidBearing(location),
                               radius);
}

bool
CylinderZone::Equals(const ObservationZonePoint &other) const noexcept
{
  if (other.GetShape() != GetShape() || other.GetReference() != GetReference())
    return false;

  /* every shape is made by exactly one class, all derived from this one */
  return static_cast<const CylinderZone &>(other).radius == radius;
}

GeoPoint
CylinderZone::GetRandomPointInSector(RandomGenerator &random,
                                     double magnitude) const noexcept
{
  /* a zone that can never be hit (radius 0 or less, a thin annulus) must not
     keep us drawing for ever */
  constexpr unsigned kMaxAttempts = 1000;

  const double scale = std::max(radius * magnitude, std::min(100., radius));
  for (unsigned i = 0; i < kMaxAttempts; ++i) {
    const uint32_t r1 = random.Next();
    const uint32_t r2 = random.Next();
    const double distance = ((r2 % 90) * 0.01 + 0.1) * scale;
    const Angle bearing = Angle::Degrees(r1 % 360);
    const GeoPoint p = FindLatitudeLongitude(GetReference(), bearing, distance);
    if (IsInSector(p))
      return p;
  }

  return GetReference();
}
