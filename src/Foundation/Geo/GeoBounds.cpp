#include "Foundation/Geo/GeoBounds.hpp"

bool
GeoBounds::Extend(const GeoPoint &pt) noexcept
{
  if (!pt.IsValid())
    return false;

  if (!IsValid()) {
    *this = GeoBounds(pt);
    return true;
  }

  /* both ranges are always extended */
  const bool lon_changed = longitude.Extend(pt.longitude);
  const bool lat_changed = latitude.Extend(pt.latitude);
  return lon_changed || lat_changed;
}

bool
GeoBounds::IntersectWith(const GeoBounds &other) noexcept
{
  if (!longitude.IntersectWith(other.longitude))
    return false;
  return latitude.IntersectWith(other.latitude);
}

GeoPoint
GeoBounds::GetCenter() const noexcept
{
  if (!IsValid())
    return GeoPoint::Invalid();

  return GeoPoint(GetWest().Fraction(GetEast(), 0.5).AsDelta(),
                  GetSouth().Fraction(GetNorth(), 0.5));
}

GeoBounds
GeoBounds::Scale(double factor) const noexcept
{
  if (!IsValid())
    return *this;

  const Angle diff_lon_half = GetWidth() * ((factor - 1) / 2);
  const Angle diff_lat_half = GetHeight() * ((factor - 1) / 2);
  return FromEdges((GetWest() - diff_lon_half).AsDelta(),
                   (GetEast() + diff_lon_half).AsDelta(),
                   GetSouth() - diff_lat_half,
                   GetNorth() + diff_lat_half);
}
