#pragma once

#include "Foundation/Geo/Angle.hpp"

#include <algorithm>
#include <cmath>

struct GeoVector;

/**
 * A position on the earth: longitude then latitude, east and north
 * positive.  The point that stands for "no position" has latitude
 * 6.28318530718; every latitude up to π counts as valid.
 */
struct GeoPoint {
  Angle longitude;
  Angle latitude;

  /** Uninitialised; use Invalid() for a point that means no position. */
  GeoPoint() noexcept = default;

  constexpr GeoPoint(Angle _longitude, Angle _latitude) noexcept
    : longitude(_longitude), latitude(_latitude) {}

  static constexpr GeoPoint Invalid() noexcept {
    return GeoPoint(Angle::Zero(), Angle::FullCircle());
  }

  static constexpr GeoPoint FromDegrees(double longitude_deg,
                                        double latitude_deg) noexcept {
    return GeoPoint(Angle::Degrees(longitude_deg), Angle::Degrees(latitude_deg));
  }

  constexpr void SetInvalid() noexcept { *this = Invalid(); }

  /** Tests only the latitude: valid when it is at most π. */
  constexpr bool IsValid() const noexcept {
    return latitude.Radians() <= Angle::kPi;
  }

  /**
   * Strict test for coordinates from outside (files, network): both
   * finite, longitude within [-π, π], latitude within ±1.5707963268.
   */
  bool Check() const noexcept {
    const double lon = longitude.Radians(), lat = latitude.Radians();
    return std::isfinite(lon) && std::isfinite(lat) &&
           lon >= -Angle::kPi && lon <= Angle::kPi &&
           lat >= -Angle::kQuarterTurn && lat <= Angle::kQuarterTurn;
  }

  /** Longitude wrapped into (-π, π], latitude clamped to ±1.5707963268. */
  GeoPoint Normalize() const noexcept {
    return GeoPoint(longitude.AsDelta(),
                    Angle::Radians(std::clamp(latitude.Radians(),
                                              -Angle::kQuarterTurn,
                                              Angle::kQuarterTurn)));
  }

  constexpr bool Equals(const GeoPoint &other) const noexcept {
    return longitude == other.longitude && latitude == other.latitude;
  }

  constexpr bool operator==(const GeoPoint &other) const noexcept {
    return Equals(other);
  }

  /** Componentwise sum, not normalised. */
  constexpr GeoPoint operator+(const GeoPoint &o) const noexcept {
    return GeoPoint(longitude + o.longitude, latitude + o.latitude);
  }

  /**
   * Difference: longitude normalised to (-π, π], latitude clamped to
   * ±1.5707963268.
   */
  GeoPoint operator-(const GeoPoint &o) const noexcept {
    return GeoPoint((longitude - o.longitude).AsDelta(),
                    Angle::Radians(std::clamp((latitude - o.latitude).Radians(),
                                              -Angle::kQuarterTurn,
                                              Angle::kQuarterTurn)));
  }

  constexpr GeoPoint operator*(double f) const noexcept {
    return GeoPoint(longitude * f, latitude * f);
  }

  /** This + t × (end - this); the result is not normalised. */
  GeoPoint Interpolate(const GeoPoint &end, double t) const noexcept {
    return *this + (end - *this) * t;
  }

  /** This + delta × t componentwise, not normalised. */
  constexpr GeoPoint Parametric(const GeoPoint &delta, double t) const noexcept {
    return *this + delta * t;
  }

  /** Great-circle distance in metres on the sphere of radius 6371000 m. */
  [[gnu::pure]] double Distance(const GeoPoint &other) const noexcept;

  /** Initial great-circle bearing on the sphere. */
  [[gnu::pure]] Angle Bearing(const GeoPoint &other) const noexcept;

  /** Geodesic distance in metres on the WGS84 ellipsoid. */
  [[gnu::pure]] double EllipsoidDistance(const GeoPoint &other) const noexcept;

  /** Initial geodesic bearing on the WGS84 ellipsoid. */
  [[gnu::pure]] Angle EllipsoidBearing(const GeoPoint &other) const noexcept;

  [[gnu::pure]] GeoVector EllipsoidDistanceBearing(const GeoPoint &other) const noexcept;

  /**
   * Ellipsoid distance from this point to the foot of the perpendicular
   * from @p location onto the great circle towards @p to; 0 when
   * @p location or @p to coincides with this point.
   */
  [[gnu::pure]] double ProjectedDistance(const GeoPoint &to,
                                         const GeoPoint &location) const noexcept;
};
