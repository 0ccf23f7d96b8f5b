#pragma once

#include "Foundation/Geo/AngleRange.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

/**
 * A longitude/latitude box: west to east is the arc running eastwards,
 * so a box may span the 180° meridian.  The empty box has
 * west = east = 0 and south = north = 6.28318530718.
 */
class GeoBounds {
  AngleRange longitude; // west, east
  AngleRange latitude;  // south, north

public:
  /** Uninitialised. */
  GeoBounds() noexcept = default;

  /** The box of a single point. */
  constexpr explicit GeoBounds(const GeoPoint &pt) noexcept
    : longitude(pt.longitude), latitude(pt.latitude) {}

  constexpr GeoBounds(const GeoPoint &north_west,
                      const GeoPoint &south_east) noexcept
    : longitude(north_west.longitude, south_east.longitude),
      latitude(south_east.latitude, north_west.latitude) {}

  static constexpr GeoBounds FromEdges(Angle west, Angle east,
                                       Angle south, Angle north) noexcept {
    return GeoBounds(GeoPoint(west, north), GeoPoint(east, south));
  }

  static constexpr GeoBounds Invalid() noexcept {
    return GeoBounds(GeoPoint::Invalid());
  }

  constexpr void SetInvalid() noexcept { *this = Invalid(); }

  /** Tests only north: valid when it is at most π. */
  constexpr bool IsValid() const noexcept {
    return latitude.end.Radians() <= Angle::kPi;
  }

  constexpr Angle GetWest() const noexcept { return longitude.start; }
  constexpr Angle GetEast() const noexcept { return longitude.end; }
  constexpr Angle GetSouth() const noexcept { return latitude.start; }
  constexpr Angle GetNorth() const noexcept { return latitude.end; }

  constexpr GeoPoint GetNorthWest() const noexcept {
    return GeoPoint(GetWest(), GetNorth());
  }
  constexpr GeoPoint GetSouthEast() const noexcept {
    return GeoPoint(GetEast(), GetSouth());
  }
  constexpr GeoPoint GetSouthWest() const noexcept {
    return GeoPoint(GetWest(), GetSouth());
  }
  constexpr GeoPoint GetNorthEast() const noexcept {
    return GeoPoint(GetEast(), GetNorth());
  }

  constexpr const AngleRange &GetLongitudeRange() const noexcept { return longitude; }
  constexpr const AngleRange &GetLatitudeRange() const noexcept { return latitude; }

  /** Eastward width of the longitude arc. */
  Angle GetWidth() const noexcept { return (GetEast() - GetWest()).AsBearing(); }
  Angle GetHeight() const noexcept { return GetNorth() - GetSouth(); }

  bool IsInside(Angle lon, Angle lat) const noexcept {
    return longitude.IsInside(lon) && latitude.IsInside(lat);
  }

  bool IsInside(const GeoPoint &pt) const noexcept {
    return IsInside(pt.longitude, pt.latitude);
  }

  /**
   * Grows the box to include @p pt; an invalid box becomes the point's
   * box.  Returns whether the box changed; an invalid point changes
   * nothing.
   */
  bool Extend(const GeoPoint &pt) noexcept;

  /**
   * Narrows to the overlap with @p other; returns false when they do not
   * overlap (the latitudes are then left alone).
   */
  bool IntersectWith(const GeoBounds &other) noexcept;

  bool Contains(const GeoBounds &other) const noexcept {
    return longitude.Contains(other.longitude) && latitude.Contains(other.latitude);
  }

  bool Overlaps(const GeoBounds &other) const noexcept {
    return longitude.Overlaps(other.longitude) && latitude.Overlaps(other.latitude);
  }

  /** The middle of both ranges; the invalid point for an invalid box. */
  [[gnu::pure]] GeoPoint GetCenter() const noexcept;

  /** Enlarges (or shrinks) the box about its centre by @p factor. */
  [[gnu::pure]] GeoBounds Scale(double factor) const noexcept;

  constexpr bool operator==(const GeoBounds &) const noexcept = default;
};
