#pragma once

#include "Foundation/Geo/FlatGeoPoint.hpp"
#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

/**
 * A location with its position in a flat projection; the flat position
 * holds only for the projection it was computed with.
 */
class SearchPoint {
  GeoPoint location;
  FlatGeoPoint flat_location;

public:
  SearchPoint() noexcept = default;

  /** The flat position is left unset; call UpdateFlat() before using it. */
  constexpr explicit SearchPoint(const GeoPoint &loc) noexcept
    : location(loc), flat_location(0, 0) {}

  SearchPoint(const GeoPoint &loc, const FlatProjection &projection) noexcept
    : location(loc), flat_location(projection.ProjectInteger(loc)) {}

  constexpr SearchPoint(const GeoPoint &loc, FlatGeoPoint flat) noexcept
    : location(loc), flat_location(flat) {}

  void UpdateFlat(const FlatProjection &projection) noexcept {
    flat_location = projection.ProjectInteger(location);
  }

  constexpr const GeoPoint &GetLocation() const noexcept { return location; }
  constexpr FlatGeoPoint GetFlatLocation() const noexcept { return flat_location; }

  bool IsValid() const noexcept { return location.IsValid(); }

  /** Same location (the flat position is not compared). */
  constexpr bool Equals(const SearchPoint &o) const noexcept {
    return location == o.location;
  }
};
