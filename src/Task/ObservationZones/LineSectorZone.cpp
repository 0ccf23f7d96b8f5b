#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

#include <algorithm>

bool
LineSectorZone::TransitionConstraint(const GeoPoint &location,
                                     const GeoPoint &last_location) const noexcept
{
  return DistanceTo(location) <= radius && DistanceTo(last_location) <= radius;
}

GeoPoint
LineSectorZone::GetBoundaryPointToward(const GeoPoint &location) const noexcept
{
  if (!(radius > 0))
    return GeoPoint::Invalid();

  const FlatProjection projection(GetReference());
  const FlatPoint a = projection.ProjectDouble(sector_start);
  const FlatPoint b = projection.ProjectDouble(sector_end);
  const FlatPoint p = projection.ProjectDouble(location);

  const FlatPoint ab = b - a;
  const double length_squared = ab.x * ab.x + ab.y * ab.y;
  if (!(length_squared > 0))
    return GeoPoint::Invalid();

  const FlatPoint ap = p - a;
  const double t = std::clamp((ap.x * ab.x + ap.y * ab.y) / length_squared, 0., 1.);
  return projection.UnprojectDouble(a + ab * t);
}
