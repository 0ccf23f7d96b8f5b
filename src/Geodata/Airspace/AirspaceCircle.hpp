#pragma once

#include "AbstractAirspace.hpp"

/**
 * A circular airspace.  Its border is a 13-point polygon around the
 * circle (for the database's box); every geometric test uses the exact
 * circle.
 */
class AirspaceCircle final : public AbstractAirspace {
  const GeoPoint center;
  /** metres */
  const double radius;

public:
  AirspaceCircle(const GeoPoint &_center, double _radius);

  const GeoPoint &GetCircleCenter() const noexcept { return center; }
  double GetRadius() const noexcept { return radius; }

  using AbstractAirspace::Inside;

  GeoPoint GetReferenceLocation() const noexcept override { return center; }
  GeoPoint GetCenter() const noexcept override { return center; }
  bool Inside(const GeoPoint &location) const noexcept override;
  AirspaceIntersectionVector Intersects(const GeoPoint &start, const GeoPoint &end,
                                        const FlatProjection &projection) const override;
  GeoPoint ClosestPoint(const GeoPoint &location,
                        const FlatProjection &projection) const noexcept override;
  double DistanceToBorder(const GeoPoint &location,
                          const FlatProjection &projection) const noexcept override;
};
