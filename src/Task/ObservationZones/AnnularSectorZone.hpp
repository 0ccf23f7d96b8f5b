#pragma once

#include "Task/ObservationZones/SectorZone.hpp"

/** A sector with the part inside the inner radius cut away. */
class AnnularSectorZone : public SectorZone {
  double inner_radius;

  AnnularSectorZone(const AnnularSectorZone &other, const GeoPoint &location) noexcept
    : SectorZone(other, location), inner_radius(other.inner_radius) {}

public:
  AnnularSectorZone(const GeoPoint &location, double _radius,
                    Angle _start_radial = Angle::Zero(),
                    Angle _end_radial = Angle::FullCircle(),
                    double _inner_radius = 0.) noexcept
    : SectorZone(Shape::AnnularSector, true, true, location, _radius, _start_radial,
                 _end_radial),
      inner_radius(_inner_radius) {}

  double GetInnerRadius() const noexcept { return inner_radius; }
  void SetInnerRadius(double r) noexcept { inner_radius = r; }

  bool IsInSector(const GeoPoint &location) const noexcept override {
    return IsWithin(location, inner_radius, radius);
  }

  OZBoundary GetBoundary() const override;
  bool Equals(const ObservationZonePoint &other) const noexcept override;

  std::unique_ptr<ObservationZonePoint> Clone(const GeoPoint &location) const override {
    return std::unique_ptr<ObservationZonePoint>(new AnnularSectorZone(*this, location));
  }

  using ObservationZonePoint::Clone;

  /** An outer radius below the inner one takes the inner one down with it. */
  void SetRadius(double _radius) noexcept override {
    if (_radius < inner_radius)
      inner_radius = _radius;
    SectorZone::SetRadius(_radius);
  }
};
