#pragma once

#include "Task/ObservationZones/CylinderZone.hpp"

/** A slice of a cylinder between two radials, clockwise from the start radial to the end radial. */
class SectorZone : public CylinderZone {
protected:
  /** The boundary includes the arc. */
  bool arc_boundary;
  GeoPoint sector_start, sector_end;
  Angle start_radial, end_radial;

  SectorZone(Shape _shape, bool _can_start_through_top, bool _arc_boundary,
             const GeoPoint &location, double _radius, Angle _start_radial,
             Angle _end_radial) noexcept
    : CylinderZone(_shape, _can_start_through_top, location, _radius),
      arc_boundary(_arc_boundary), start_radial(_start_radial), end_radial(_end_radial) {
    UpdateSector();
  }

  SectorZone(const SectorZone &other, const GeoPoint &location) noexcept
    : CylinderZone(other, location), arc_boundary(other.arc_boundary),
      start_radial(other.start_radial), end_radial(other.end_radial) {
    UpdateSector();
  }

public:
  /** Shape sector, arc in the boundary, a start may leave through the top. */
  SectorZone(const GeoPoint &location, double _radius,
             Angle _start_radial = Angle::Zero(),
             Angle _end_radial = Angle::FullCircle()) noexcept
    : SectorZone(Shape::Sector, true, true, location, _radius, _start_radial, _end_radial) {}

  Angle GetStartRadial() const noexcept { return start_radial; }
  Angle GetEndRadial() const noexcept { return end_radial; }
  void SetStartRadial(Angle radial) noexcept;
  void SetEndRadial(Angle radial) noexcept;

  /** The points at the radius on the start and on the end radial. */
  const GeoPoint &GetSectorStart() const noexcept { return sector_start; }
  const GeoPoint &GetSectorEnd() const noexcept { return sector_end; }

  bool HasArcBoundary() const noexcept { return arc_boundary; }

  /**
   * Does the bearing lie between the radials?  A span of at most 2π/512 counts
   * as a full circle.
   */
  [[gnu::pure]] bool IsAngleInSector(Angle bearing) const noexcept;

  bool IsInSector(const GeoPoint &location) const noexcept override;
  OZBoundary GetBoundary() const override;
  double ScoreAdjustment() const noexcept override { return 0; }

  GeoPoint GetBoundaryPointToward(const GeoPoint &) const noexcept override {
    return GeoPoint::Invalid();
  }

  bool Equals(const ObservationZonePoint &other) const noexcept override;

  std::unique_ptr<ObservationZonePoint> Clone(const GeoPoint &location) const override {
    return std::unique_ptr<ObservationZonePoint>(new SectorZone(*this, location));
  }

  using ObservationZonePoint::Clone;

  void SetRadius(double _radius) noexcept override {
    CylinderZone::SetRadius(_radius);
    UpdateSector();
  }

protected:
  /** Recomputes the two radial end points. */
  void UpdateSector() noexcept;

  /** Between the two distances from the reference and between the radials. */
  bool IsWithin(const GeoPoint &location, double min_radius, double max_radius) const noexcept;
};
