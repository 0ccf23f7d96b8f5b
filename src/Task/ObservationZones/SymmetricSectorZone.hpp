#pragma once

#include "Task/ObservationZones/SectorZone.hpp"

#include <optional>

/** A sector of fixed angle that faces away from the legs meeting at its point. */
class SymmetricSectorZone : public SectorZone {
  Angle sector_angle;
  /** Empty until the legs are set. */
  std::optional<Angle> bisector;

protected:
  SymmetricSectorZone(const SymmetricSectorZone &other, const GeoPoint &location) noexcept
    : SectorZone(other, location), sector_angle(other.sector_angle), bisector(other.bisector) {}

public:
  /** Radials 0 and a full turn until the legs are set. */
  SymmetricSectorZone(Shape _shape, bool _can_start_through_top, bool _arc_boundary,
                      const GeoPoint &location, double _radius, Angle _sector_angle) noexcept
    : SectorZone(_shape, _can_start_through_top, _arc_boundary, location, _radius,
                 Angle::Zero(), Angle::FullCircle()),
      sector_angle(_sector_angle) {}

  /** Shape symmetric quadrant, arc in the boundary. */
  SymmetricSectorZone(const GeoPoint &location, double _radius,
                      Angle _sector_angle = Angle::QuarterCircle()) noexcept
    : SymmetricSectorZone(Shape::SymmetricQuadrant, true, true, location, _radius,
                          _sector_angle) {}

  /**
   * The FAI quadrant: 90°, 10 km when it serves as a turn point and 1 km as a
   * start or finish; no arc in the boundary.
   */
  static std::unique_ptr<SymmetricSectorZone> CreateFaiSector(const GeoPoint &location,
                                                              bool is_turnpoint) {
    return std::make_unique<SymmetricSectorZone>(Shape::FaiSector, true, false, location,
                                                 is_turnpoint ? 10000. : 1000.,
                                                 Angle::QuarterCircle());
  }

  /** The 180° BGA start sector of 5 km. */
  static std::unique_ptr<SymmetricSectorZone> CreateBgaStartSector(const GeoPoint &location) {
    return std::make_unique<SymmetricSectorZone>(Shape::BgaStart, true, true, location, 5000.,
                                                 Angle::HalfCircle());
  }

  Angle GetSectorAngle() const noexcept { return sector_angle; }
  void SetSectorAngle(Angle angle) noexcept;

  /** The direction the sector faces, once the legs are known. */
  const std::optional<Angle> &GetBisector() const noexcept { return bisector; }

  void SetLegs(const GeoPoint *previous, const GeoPoint *next) noexcept override;

  bool Equals(const ObservationZonePoint &other) const noexcept override;

  std::unique_ptr<ObservationZonePoint> Clone(const GeoPoint &location) const override {
    return std::unique_ptr<ObservationZonePoint>(new SymmetricSectorZone(*this, location));
  }

  using ObservationZonePoint::Clone;

private:
  void UpdateRadials() noexcept;
};
