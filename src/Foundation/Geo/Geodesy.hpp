#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <array>

namespace Geodesy {

/** Radius of the sphere of the fast routines. */
constexpr double kEarthRadius = 6371000.;
/** 1 / 6371000: metres to radians on the sphere. */
constexpr double kInverseEarthRadius = 1.5696123057604772e-7;

/* WGS84 */
constexpr double kSemiMajorAxis = 6378137.;
constexpr double kFlattening = 0.0033528106647474805;
constexpr double kOneMinusFlattening = 0.9966471893352525;
/** semi-minor axis / 16384 */
constexpr double kSemiMinorAxisBy16384 = 387.9853707425036;
/** 16384 / semi-minor axis */
constexpr double kInverseSemiMinorAxisTimes16384 = 0.002577416767251453;
constexpr double kSecondEccentricitySquared = 0.006739496742276434;

/**
 * Central angle (radians) and/or initial bearing on the sphere; null
 * outputs are not computed.  Never iterates (inner loops use it).
 */
void
SphericalDistanceBearing(const GeoPoint &a, const GeoPoint &b,
                         double *central_angle, Angle *bearing) noexcept;

/**
 * Vincenty's inverse on WGS84; null outputs are not computed.  When the
 * iteration does not converge (nearly antipodal points), the spherical
 * values are written instead.
 */
void
EllipsoidDistanceBearing(const GeoPoint &a, const GeoPoint &b,
                         double *distance, Angle *bearing) noexcept;

} // namespace Geodesy

/** Earth-centred coordinates on the WGS84 ellipsoid, metres. */
[[gnu::pure]] std::array<double, 3>
EarthCentred(const GeoPoint &p) noexcept;

/** Destination on the WGS84 ellipsoid; start itself for a distance ≤ 0. */
[[gnu::pure]] GeoPoint
FindLatitudeLongitude(const GeoPoint &start, Angle bearing,
                      double distance) noexcept;

/**
 * FindLatitudeLongitude() from one start point to many destinations (the
 * points of an arc): the terms of the start are computed once, and each
 * destination is bit for bit the one of FindLatitudeLongitude().
 */
class GeodesicFrom {
  GeoPoint start;
  double tanU1, cosU1, sinU1;

public:
  explicit GeodesicFrom(const GeoPoint &start) noexcept;

  [[gnu::pure]] GeoPoint Destination(Angle bearing, double distance) const noexcept;
};

/** Destination on the sphere; start itself for a distance ≤ 0. */
[[gnu::pure]] GeoPoint
FindLatitudeLongitudeS(const GeoPoint &start, Angle bearing,
                       double distance) noexcept;
