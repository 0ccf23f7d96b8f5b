#pragma once

#include "Foundation/Geo/FlatGeoPoint.hpp"
#include "TaskGlide/AGeoPoint.hpp"

#include <cstdint>

/** A point of the flat plane with an integer altitude (m): a route node. */
struct AFlatGeoPoint : FlatGeoPoint {
  int32_t altitude;

  AFlatGeoPoint() noexcept = default;

  constexpr AFlatGeoPoint(FlatGeoPoint p, int32_t _altitude) noexcept
    :FlatGeoPoint(p), altitude(_altitude) {}

  constexpr AFlatGeoPoint(int32_t x, int32_t y, int32_t _altitude) noexcept
    :FlatGeoPoint(x, y), altitude(_altitude) {}

  constexpr bool SamePlace(FlatGeoPoint o) const noexcept {
    return x == o.x && y == o.y;
  }

  constexpr bool operator==(const AFlatGeoPoint &o) const noexcept {
    return x == o.x && y == o.y && altitude == o.altitude;
  }
};
