#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

/** A distance in metres and a bearing. */
struct GeoVector {
  double distance;
  Angle bearing;

  /** Uninitialised. */
  GeoVector() noexcept = default;

  constexpr GeoVector(double _distance, Angle _bearing) noexcept
    : distance(_distance), bearing(_bearing) {}

  /** From @p source to @p target on the WGS84 ellipsoid. */
  GeoVector(const GeoPoint &source, const GeoPoint &target) noexcept;

  static constexpr GeoVector Zero() noexcept {
    return GeoVector(0., Angle::Zero());
  }

  /** A vector that stands for "none": negative distance. */
  static constexpr GeoVector Invalid() noexcept {
    return GeoVector(-1., Angle::Zero());
  }

  constexpr bool IsValid() const noexcept { return distance >= 0.; }

  /** The point reached from @p start on the ellipsoid; start itself for a distance ≤ 0. */
  [[gnu::pure]] GeoPoint EndPoint(const GeoPoint &start) const noexcept;

  constexpr bool operator==(const GeoVector &) const noexcept = default;
};
