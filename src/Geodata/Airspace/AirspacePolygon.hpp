#pragma once

#include "AbstractAirspace.hpp"

#include <span>

/** An airspace outlined by a polygon. */
class AirspacePolygon final : public AbstractAirspace {
public:
  /**
   * Copies the points and closes the ring when the last point differs
   * from the first.  At least one point is needed.
   */
  explicit AirspacePolygon(std::span<const GeoPoint> points);

  using AbstractAirspace::Inside;

  GeoPoint GetReferenceLocation() const noexcept override;
  GeoPoint GetCenter() const noexcept override;
  bool Inside(const GeoPoint &location) const noexcept override;
  AirspaceIntersectionVector Intersects(const GeoPoint &start, const GeoPoint &end,
                                        const FlatProjection &projection) const override;
  GeoPoint ClosestPoint(const GeoPoint &location,
                        const FlatProjection &projection) const noexcept override;
  double DistanceToBorder(const GeoPoint &location,
                          const FlatProjection &projection) const noexcept override;
};
