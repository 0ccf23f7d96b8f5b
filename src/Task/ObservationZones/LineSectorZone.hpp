#pragma once

#include "Task/ObservationZones/SymmetricSectorZone.hpp"

/**
 * A gate line through the reference, across the legs: a 180° symmetric sector
 * whose radius is half the line's length.
 */
class LineSectorZone : public SymmetricSectorZone {
  LineSectorZone(const LineSectorZone &other, const GeoPoint &location) noexcept
    : SymmetricSectorZone(other, location) {}

public:
  /** A start may not leave through the top of a line. */
  LineSectorZone(const GeoPoint &location, double length = 1000.) noexcept
    : SymmetricSectorZone(Shape::Line, false, false, location, length / 2,
                          Angle::HalfCircle()) {}

  double GetLength() const noexcept { return 2 * GetRadius(); }
  void SetLength(double length) noexcept { SetRadius(length / 2); }

  /** Both fixes must lie within half the line's length of its centre. */
  bool TransitionConstraint(const GeoPoint &location,
                            const GeoPoint &last_location) const noexcept override;

  /** The location projected onto the line, clamped to its ends. */
  GeoPoint GetBoundaryPointToward(const GeoPoint &location) const noexcept override;

  std::unique_ptr<ObservationZonePoint> Clone(const GeoPoint &location) const override {
    return std::unique_ptr<ObservationZonePoint>(new LineSectorZone(*this, location));
  }

  using ObservationZonePoint::Clone;
};
