#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Foundation/Geo/Geodesy.hpp"

OZBoundary
AnnularSectorZone::GetBoundary() const
{
  OZBoundary boundary;
  boundary.reserve(48);
  boundary.push_back(sector_start);
  boundary.push_back(sector_end);
  boundary.push_back(FindLatitudeLongitude(GetReference(), start_radial, inner_radius));
  boundary.push_back(FindLatitudeLongitude(GetReference(), end_radial, inner_radius));
  AppendArc(boundary, start_radial, end_radial, inner_radius);
  AppendArc(boundary, start_radial, end_radial, radius);
  return boundary;
}

bool
AnnularSectorZone::Equals(const ObservationZonePoint &other) const noexcept
{
  return SectorZone::Equals(other) &&
    static_cast<const AnnularSectorZone &>(other).inner_radius == inner_radius;
}
