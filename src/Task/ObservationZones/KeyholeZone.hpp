#pragma once

#include "Task/ObservationZones/SymmetricSectorZone.hpp"

/** A small cylinder (the inner radius) joined with a larger symmetric sector. */
class KeyholeZone : public SymmetricSectorZone {
  double inner_radius;

  KeyholeZone(const KeyholeZone &other, const GeoPoint &location) noexcept
    : SymmetricSectorZone(other, location), inner_radius(other.inner_radius) {}

public:
  static constexpr double kDefaultInnerRadius = 500.;

  KeyholeZone(Shape _shape, bool _can_start_through_top, bool _arc_boundary,
              const GeoPoint &location, double _radius, Angle _sector_angle) noexcept
    : SymmetricSectorZone(_shape, _can_start_through_top, _arc_boundary, location, _radius,
                          _sector_angle),
      inner_radius(kDefaultInnerRadius) {}

  /** Shape custom keyhole with the arc in the boundary. */
  KeyholeZone(const GeoPoint &location, double _radius,
              Angle _sector_angle = Angle::QuarterCircle()) noexcept
    : KeyholeZone(Shape::CustomKeyhole, true, true, location, _radius, _sector_angle) {}

  /** German rules: 10 km, 90°. */
  static std::unique_ptr<KeyholeZone> CreateDaecKeyhole(const GeoPoint &location) {
    return std::make_unique<KeyholeZone>(Shape::DaecKeyhole, true, true, location, 10000.,
                                         Angle::QuarterCircle());
  }

  /** British rules: 20 km, 90°. */
  static std::unique_ptr<KeyholeZone> CreateBgaFixedCourse(const GeoPoint &location) {
    return std::make_unique<KeyholeZone>(Shape::BgaFixedCourse, true, true, location, 20000.,
                                         Angle::QuarterCircle());
  }

  /** British rules, enhanced option: 10 km, 180°. */
  static std::unique_ptr<KeyholeZone> CreateBgaEnhancedOption(const GeoPoint &location) {
    return std::make_unique<KeyholeZone>(Shape::BgaEnhancedOption, true, true, location,
                                         10000., Angle::HalfCircle());
  }

  double GetInnerRadius() const noexcept { return inner_radius; }
  void SetInnerRadius(double r) noexcept { inner_radius = r; }

  bool IsInSector(const GeoPoint &location) const noexcept override;
  OZBoundary GetBoundary() const override;
  /**
   * Nothing: a keyhole is scored from its centre, whichever part of it was
   * reached; the inner circle only widens where the turn counts.
   */
  double ScoreAdjustment() const noexcept override { return 0; }

  std::unique_ptr<ObservationZonePoint> Clone(const GeoPoint &location) const override {
    return std::unique_ptr<ObservationZonePoint>(new KeyholeZone(*this, location));
  }

  using ObservationZonePoint::Clone;
};
