#pragma once

#include "Task/ObservationZones/ObservationZone.hpp"

#include <memory>

class RandomGenerator;

/** An observation zone around a reference location (the task point's waypoint). */
class ObservationZonePoint : public ObservationZone {
  GeoPoint reference;

protected:
  ObservationZonePoint(Shape _shape, bool _can_start_through_top,
                       const GeoPoint &_reference) noexcept
    : ObservationZone(_shape, _can_start_through_top), reference(_reference) {}

  ObservationZonePoint(const ObservationZonePoint &other,
                       const GeoPoint &_reference) noexcept
    : ObservationZone(other), reference(_reference) {}

public:
  virtual ~ObservationZonePoint() = default;

  ObservationZonePoint(const ObservationZonePoint &) = delete;
  ObservationZonePoint &operator=(const ObservationZonePoint &) = delete;

  const GeoPoint &GetReference() const noexcept { return reference; }

  /** Is the location inside the zone? */
  [[gnu::pure]] virtual bool IsInSector(const GeoPoint &location) const noexcept = 0;

  /** May a crossing between these two fixes count? */
  [[gnu::pure]] virtual bool TransitionConstraint(const GeoPoint &location,
                                                  const GeoPoint &last_location) const noexcept = 0;

  /** Outline points for drawing and for the distance searches. */
  virtual OZBoundary GetBoundary() const = 0;

  /** Distance deducted when scoring a leg at this zone, metres. */
  [[gnu::pure]] virtual double ScoreAdjustment() const noexcept = 0;

  /** Orients zones that face away from their legs; either location may be null. */
  virtual void SetLegs(const GeoPoint *previous, const GeoPoint *next) noexcept = 0;

  /** The nearest point of the zone's edge toward the location; invalid when it has none. */
  [[gnu::pure]] virtual GeoPoint GetBoundaryPointToward(const GeoPoint &location) const noexcept = 0;

  /** Same shape, reference and size (see each shape for what is compared). */
  [[gnu::pure]] virtual bool Equals(const ObservationZonePoint &other) const noexcept = 0;

  /**
   * A random location inside the zone; the scale of the random distance is
   * max(radius × magnitude, min(100 m, radius)).  Gives up after a bounded number
   * of draws and then answers the reference location.
   */
  virtual GeoPoint GetRandomPointInSector(RandomGenerator &random,
                                          double magnitude) const noexcept = 0;

  /** The same zone with every parameter copied, around a new reference. */
  virtual std::unique_ptr<ObservationZonePoint> Clone(const GeoPoint &_reference) const = 0;

  std::unique_ptr<ObservationZonePoint> Clone() const { return Clone(reference); }

  /** Sets the (outer) radius, metres. */
  virtual void SetRadius(double radius) noexcept = 0;

  /** The radius as the task distances use it: a cylinder's radius, -1 for every other shape. */
  [[gnu::pure]] double GetCylinderRadiusOrMinusOne() const noexcept;
};
