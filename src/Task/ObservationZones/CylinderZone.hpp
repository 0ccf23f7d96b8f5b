#pragma once

#include "Task/ObservationZones/ObservationZonePoint.hpp"

/** A circle of fixed radius around the reference; also the base of every other shape. */
class CylinderZone : public ObservationZonePoint {
protected:
  double radius;

  CylinderZone(Shape _shape, bool _can_start_through_top, const GeoPoint &location,
               double _radius) noexcept
    : ObservationZonePoint(_shape, _can_start_through_top, location), radius(_radius) {}

  CylinderZone(const CylinderZone &other, const GeoPoint &location) noexcept
    : ObservationZonePoint(other, location), radius(other.radius) {}

public:
  /** Shape cylinder; a start may leave through the top. */
  CylinderZone(const GeoPoint &location, double _radius) noexcept
    : CylinderZone(Shape::Cylinder, true, location, _radius) {}

  /** The 1 mile cylinder of the MAT rules. */
  static std::unique_ptr<CylinderZone> CreateMatCylinder(const GeoPoint &location) {
    return std::unique_ptr<CylinderZone>(
      new CylinderZone(Shape::MatCylinder, true, location, kMatRadius));
  }

  static constexpr double kMatRadius = 1609.344;

  double GetRadius() const noexcept { return radius; }

  /** Ellipsoid distance from the reference. */
  [[gnu::pure]] double DistanceTo(const GeoPoint &location) const noexcept {
    return GetReference().EllipsoidDistance(location);
  }

  bool IsInSector(const GeoPoint &location) const noexcept override {
    return DistanceTo(location) <= radius;
  }

  bool TransitionConstraint(const GeoPoint &, const GeoPoint &) const noexcept override {
    return true;
  }

  OZBoundary GetBoundary() const override;

  double ScoreAdjustment() const noexcept override { return radius; }

  void SetLegs(const GeoPoint *, const GeoPoint *) noexcept override {}

  GeoPoint GetBoundaryPointToward(const GeoPoint &location) const noexcept override;

  bool Equals(const ObservationZonePoint &other) const noexcept override;

  GeoPoint GetRandomPointInSector(RandomGenerator &random,
                                  double magnitude) const noexcept override;

  std::unique_ptr<ObservationZonePoint> Clone(const GeoPoint &location) const override {
    return std::unique_ptr<ObservationZonePoint>(new CylinderZone(*this, location));
  }

  using ObservationZonePoint::Clone;

  void SetRadius(double _radius) noexcept override { radius = _radius; }

protected:
  /**
   * Appends the points at radius r on the bearings start + π/10, start + 2π/10 ...
   * while the bearing is below end; an end that is not beyond start + 2π/512
   * is taken a full turn later, so equal radials give the whole circle.
   */
  void AppendArc(OZBoundary &boundary, Angle start, Angle end, double r) const;
};
