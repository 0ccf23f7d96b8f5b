#include "Task/ObservationZones/SectorZone.hpp"
#include "Foundation/Geo/Geodesy.hpp"

void
SectorZone::SetStartRadial(Angle radial) noexcept
{
  start_radial = radial;
  UpdateSector();
}

void
SectorZone::SetEndRadial(Angle radial) noexcept
{
  end_radial = radial;
  UpdateSector();
}

void
SectorZone::UpdateSector() noexcept
{
  sector_start = FindLatitudeLongitude(GetReference(), start_radial, radius);
  sector_end = FindLatitudeLongitude(GetReference(), end_radial, radius);
}

bool
SectorZone::IsAngleInSector(Angle bearing) const noexcept
{
  const Angle span = (end_radial - start_radial).AsBearing();
  if (span.Radians() <= Angle::kFullTurn / 512)
    return true;
  return bearing.IsBetween(start_radial, end_radial);
}

bool
SectorZone::IsWithin(const GeoPoint &location, double min_radius,
                     double max_radius) const noexcept
{
  double distance;
  Angle bearing;
  Geodesy::EllipsoidDistanceBearing(GetReference(), location, &distance, &bearing);
  return distance >= min_radius && distance <= max_radius && IsAngleInSector(bearing);
}

bool
SectorZone::IsInSector(const GeoPoint &location) const noexcept
{
  return IsWithin(location, 0, radius);
}

OZBoundary
SectorZone::GetBoundary() const
{
  OZBoundary boundary;
  boundary.reserve(24);
  boundary.push_back(GetReference());
  boundary.push_back(sector_start);
  boundary.push_back(sector_end);
  if (arc_boundary)
    AppendArc(boundary, start_radial, end_radial, radius);
  return boundary;
}

bool
SectorZone::Equals(const ObservationZonePoint &other) const noexcept
{
  if (!CylinderZone::Equals(other))
    return false;

  const auto &o = static_cast<const SectorZone &>(other);
  return o.start_radial == start_radial && o.end_radial == end_radial;
}
