#include "Task/ObservationZones/SymmetricSectorZone.hpp"

void
SymmetricSectorZone::SetSectorAngle(Angle angle) noexcept
{
  sector_angle = angle;
  if (bisector)
    UpdateRadials();
}

void
SymmetricSectorZone::SetLegs(const GeoPoint *previous, const GeoPoint *next) noexcept
{
  const GeoPoint &reference = GetReference();
  Angle direction;
  if (previous != nullptr && next != nullptr)
    /* half-way between the legs, pointing away from the smaller arc */
    direction = reference.EllipsoidBearing(*previous)
      .HalfAngle(reference.EllipsoidBearing(*next));
  else if (next != nullptr)
    direction = reference.EllipsoidBearing(*next).Reciprocal();
  else if (previous != nullptr)
    direction = reference.EllipsoidBearing(*previous).Reciprocal();
  else
    direction = Angle::Zero();

  bisector = direction;
  UpdateRadials();
}

void
SymmetricSectorZone::UpdateRadials() noexcept
{
  const Angle half = sector_angle.Half();
  start_radial = (*bisector - half).AsBearing();
  end_radial = (*bisector + half).AsBearing();
  UpdateSector();
}

bool
SymmetricSectorZone::Equals(const ObservationZonePoint &other) const noexcept
{
  if (!CylinderZone::Equals(other))
    return false;

  return static_cast<const SymmetricSectorZone &>(other).sector_angle == sector_angle;
}
