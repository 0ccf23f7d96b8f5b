#pragma once

#include "Foundation/Geo/FlatBoundingBox.hpp"
#include "Foundation/Geo/FlatGeoPoint.hpp"
#include "Foundation/Geo/FlatPoint.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

/**
 * Equirectangular projection of the points around a centre onto a flat
 * plane of 57296 units per radian of latitude (about 111 m a unit), the
 * plane of the spatial indexes and the contest searches.
 */
class FlatProjection {
  GeoPoint center;
  /** flat units per radian of longitude */
  double longitude_scale;
  double inverse_longitude_scale;
  /** metres per flat unit */
  double approximate_scale;

public:
  /** Units per radian of latitude. */
  static constexpr double kLatitudeScale = 57296;
  /** 1 / 57296: radians per unit of latitude. */
  static constexpr double kInverseLatitudeScale = 1.7453225356045796e-5;
  /** 57296 / 6371000: flat units per metre. */
  static constexpr double kUnitsPerMetre = 0.00899325066708523;

  /** Uninitialised. */
  FlatProjection() noexcept = default;

  explicit FlatProjection(const GeoPoint &_center) noexcept {
    SetCenter(_center);
  }

  bool IsValid() const noexcept { return center.IsValid(); }

  const GeoPoint &GetCenter() const noexcept { return center; }

  /** Stores the centre and returns the new approximate scale. */
  double SetCenter(const GeoPoint &_center) noexcept;

  /** Centres on the middle of @p bounds; returns the approximate scale. */
  double FromBounds(const GeoBounds &bounds) noexcept {
    return SetCenter(bounds.GetCenter());
  }

  /** Metres per flat unit. */
  double GetApproximateScale() const noexcept { return approximate_scale; }

  FlatPoint ProjectDouble(const GeoPoint &location) const noexcept {
    return {(location.longitude - center.longitude).AsDelta().Radians() * longitude_scale,
            (location.latitude - center.latitude).AsDelta().Radians() * kLatitudeScale};
  }

  /** Rounded with halves away from zero. */
  FlatGeoPoint ProjectInteger(const GeoPoint &location) const noexcept {
    const FlatPoint p = ProjectDouble(location);
    return {static_cast<int32_t>(std::lround(p.x)),
            static_cast<int32_t>(std::lround(p.y))};
  }

  /** A distance in metres as flat units; independent of the centre. */
  double ProjectRange([[maybe_unused]] const GeoPoint &location,
                      double metres) const noexcept {
    return metres * kUnitsPerMetre;
  }

  int32_t ProjectRangeInteger(const GeoPoint &location,
                              double metres) const noexcept {
    return static_cast<int32_t>(std::lround(ProjectRange(location, metres)));
  }

  /** The projected box, widened by one unit on every side. */
  FlatBoundingBox ProjectBounds(const GeoBounds &bounds) const noexcept {
    FlatBoundingBox box(ProjectInteger(bounds.GetSouthWest()),
                        ProjectInteger(bounds.GetNorthEast()));
    box.Grow(1);
    return box;
  }

  /** Back to a location, not normalised. */
  GeoPoint Unproject(FlatGeoPoint p) const noexcept {
    return {Angle::Radians(p.x * inverse_longitude_scale) + center.longitude,
            Angle::Radians(p.y * kInverseLatitudeScale) + center.latitude};
  }

  /** Back to a location, both angles normalised to (-π, π]. */
  GeoPoint UnprojectDouble(FlatPoint p) const noexcept {
    return {(Angle::Radians(p.x * inverse_longitude_scale) + center.longitude).AsDelta(),
            (Angle::Radians(p.y * kInverseLatitudeScale) + center.latitude).AsDelta()};
  }

  double GetLongitudeScale() const noexcept { return longitude_scale; }
  double GetInverseLongitudeScale() const noexcept { return inverse_longitude_scale; }
};

/**
 * A projection that follows the bounds of the points it serves: extend
 * the bounds, then Update() recentres on their middle.
 */
class BoundsProjection : public FlatProjection {
  GeoBounds bounds;

public:
  /** Uninitialised. */
  BoundsProjection() noexcept = default;

  /** Starts from one point; the centre is invalid until Update(). */
  explicit BoundsProjection(const GeoPoint &pt) noexcept {
    Reset(pt);
  }

  void Reset(const GeoPoint &pt) noexcept;

  const GeoBounds &GetBounds() const noexcept { return bounds; }

  bool Extend(const GeoPoint &pt) noexcept { return bounds.Extend(pt); }

  /**
   * Recentres on the middle of the bounds; returns whether the centre
   * moved.
   */
  bool Update() noexcept;

  /** Takes @p box as the bounds and centres on it; returns the approximate scale. */
  double FromBounds(const GeoBounds &box) noexcept {
    bounds = box;
    return SetCenter(box.GetCenter());
  }
};
