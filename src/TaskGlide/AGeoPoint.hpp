#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

/** A location with an altitude (m), as the route and reach interfaces take it. */
struct AGeoPoint : GeoPoint {
  double altitude;

  AGeoPoint() noexcept = default;

  constexpr AGeoPoint(const GeoPoint &location, double _altitude) noexcept
    :GeoPoint(location), altitude(_altitude) {}

  static constexpr AGeoPoint Invalid() noexcept {
    return AGeoPoint(GeoPoint::Invalid(), 0);
  }
};
