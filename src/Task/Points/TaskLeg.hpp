#pragma once

#include "Foundation/Geo/GeoVector.hpp"

class OrderedTaskPoint;

/**
 * The leg from the previous ordered point to this one.  Its vectors are stored
 * by the scans and computed through one-entry caches that recompute only when
 * an end location changes.
 */
class TaskLeg {
  /** A vector with the two end locations it was computed for. */
  struct VectorCache {
    GeoPoint origin = GeoPoint::Invalid();
    GeoPoint destination = GeoPoint::Invalid();
    GeoVector value = GeoVector::Invalid();

    const GeoVector &Calc(const GeoPoint &a, const GeoPoint &b) noexcept;
    void Reset() noexcept { value = GeoVector::Invalid(); }
  };

  /** A distance with the two end locations it was computed for. */
  struct DistanceCache {
    GeoPoint origin = GeoPoint::Invalid();
    GeoPoint destination = GeoPoint::Invalid();
    double value = -1;

    double Calc(const GeoPoint &a, const GeoPoint &b) noexcept;
  };

  GeoVector vector_travelled = GeoVector::Invalid();
  GeoVector vector_remaining = GeoVector::Invalid();
  GeoVector vector_planned = GeoVector::Invalid();

  VectorCache cache_travelled, cache_remaining, cache_planned;
  mutable DistanceCache cache_nominal, cache_max, cache_min, cache_max_total;

  OrderedTaskPoint &destination;

public:
  explicit TaskLeg(OrderedTaskPoint &_destination) noexcept : destination(_destination) {}

  TaskLeg(const TaskLeg &) = delete;
  TaskLeg &operator=(const TaskLeg &) = delete;

  /** The vectors the last scans stored. */
  const GeoVector &GetRemainingVector() const noexcept { return vector_remaining; }
  const GeoVector &GetPlannedVector() const noexcept { return vector_planned; }
  const GeoVector &GetTravelledVector() const noexcept { return vector_travelled; }

  /**
   * Stores and returns the remaining distance: the whole planned leg for a point
   * still to come, from @p location for the active point (0 when it is invalid),
   * nothing for a point already flown.
   */
  double ScanDistanceRemaining(const GeoPoint &location) noexcept;

  /** Stores and returns the leg between the two points' remaining locations. */
  double ScanDistancePlanned() noexcept;

  /** Stores and returns the part of the leg flown, measured between scored locations. */
  double ScanDistanceTravelled(const GeoPoint &location) noexcept;

  /** Waypoint to waypoint; 0 for the first point. */
  double ScanDistanceNominal() const noexcept;

  /** Between the two points' maximum, minimum and whole-task maximum search points. */
  double ScanDistanceMax() const noexcept;
  double ScanDistanceMin() const noexcept;
  double ScanDistanceMaxTotal() const noexcept;

private:
  const OrderedTaskPoint *GetOrigin() const noexcept;
  GeoVector CalcRemainingVector(const GeoPoint &location) noexcept;
  GeoVector CalcPlannedVector() noexcept;
  GeoVector CalcTravelledVector(const GeoPoint &location) noexcept;
};
