#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Foundation/Geo/Geodesy.hpp"

bool
KeyholeZone::IsInSector(const GeoPoint &location) const noexcept
{
  double distance;
  Angle bearing;
  Geodesy::EllipsoidDistanceBearing(GetReference(), location, &distance, &bearing);
  if (distance <= inner_radius)
    return true;
  return distance <= radius && IsAngleInSector(bearing);
}

OZBoundary
KeyholeZone::GetBoundary() const
{
  OZBoundary boundary;
  boundary.reserve(48);
  boundary.push_back(sector_start);
  boundary.push_back(sector_end);
  AppendArc(boundary, start_radial, end_radial, radius);
  boundary.push_back(FindLatitudeLongitude(GetReference(), start_radial, inner_radius));
  boundary.push_back(FindLatitudeLongitude(GetReference(), end_radial, inner_radius));
  AppendArc(boundary, end_radial, start_radial, inner_radius);
  return boundary;
}
