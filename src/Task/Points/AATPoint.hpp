#pragma once

#include "Task/Points/IntermediateTaskPoint.hpp"

/** An area turn point with a movable target inside its zone. */
class AATPoint final : public IntermediateTaskPoint {
  GeoPoint target_location;
  bool target_locked = false;

public:
  /** Scored from its boundary; the target starts on the waypoint, unlocked. */
  AATPoint(std::unique_ptr<ObservationZonePoint> &&oz, WaypointPtr waypoint,
           const TaskBehaviour &behaviour) noexcept
    : IntermediateTaskPoint(TaskPointType::Aat, std::move(oz), std::move(waypoint), behaviour,
                            true),
      target_location(GetLocation()) {}

  const GeoPoint &GetTargetLocation() const noexcept { return target_location; }

  bool IsTargetLocked() const noexcept { return target_locked; }
  void LockTarget(bool locked) noexcept { target_locked = locked; }

  /** Moves the target unless it is locked and @p override_lock is false. */
  void SetTarget(const GeoPoint &location, bool override_lock = false) noexcept {
    if (override_lock || !target_locked)
      target_location = location;
  }

  /**
   * Places the target at @p range (-1..1) of the way from the reference to the
   * minimum (negative) or maximum (positive) search point, turned by @p radial
   * from the direction of the inbound leg, in the flat plane.
   */
  void SetTargetFromRangeRadial(double range, Angle radial,
                                const FlatProjection &projection) noexcept;

  /**
   * Places the target at fraction @p range between the minimum and the maximum
   * search point.  Declines (false) when the target is locked, for a point already
   * flown, and for the active point once entered unless @p force.
   */
  bool SetRange(double range, bool force) noexcept;

  /**
   * The double-leg distance previous → location → next over the neighbours'
   * remaining locations; -1 without both neighbours.
   */
  [[gnu::pure]] double DoubleLegDistance(const GeoPoint &location) const noexcept;

  /** Has the aircraft gone at least as deep into the area as the target? */
  [[gnu::pure]] bool IsCloseToTarget(const AircraftState &state) const noexcept;

  /** Adds the sample and lets the target follow the aircraft deeper into the area. */
  bool UpdateSampleNear(const AircraftState &state, const FlatProjection &projection) override;

  bool Equals(const OrderedTaskPoint &other) const noexcept override;

  /** The target while active or to come; once flown the maximum point when sampled, else the minimum. */
  const GeoPoint &GetLocationRemaining() const noexcept override;

  /** Areas are scored by the farthest point reached: nothing deducted. */
  double ScoreAdjustment() const noexcept override { return 0; }

private:
  /** The automatic move for a fix known to be inside the zone. */
  bool CheckTargetInside(const AircraftState &state) noexcept;
};
