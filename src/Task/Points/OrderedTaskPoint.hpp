#pragma once

#include "Foundation/Geo/FlatBoundingBox.hpp"
#include "Task/Points/ObservationZoneClient.hpp"
#include "Task/Points/ScoredTaskPoint.hpp"
#include "Task/Points/TaskLeg.hpp"
#include "Task/Points/TaskWaypoint.hpp"

#include <memory>

struct TaskBehaviour;
struct OrderedTaskSettings;
class GeoBounds;

/** A point of an ordered task: a zone, the leg that ends here and the scoring records. */
class OrderedTaskPoint : public TaskWaypoint,
                         public TaskLeg,
                         public ScoredTaskPoint,
                         public ObservationZoneClient {
public:
  /** Where the point stands relative to the active one; set by the ordered task. */
  enum class ActiveState : uint8_t {
    /** already flown */
    BeforeActive = 0,
    CurrentActive = 1,
    /** still to come */
    AfterActive = 2,
  };

private:
  ActiveState active_state = ActiveState::AfterActive;
  OrderedTaskPoint *tp_next = nullptr;
  OrderedTaskPoint *tp_previous = nullptr;

  /** Waypoint and zone boundary in the task projection, widened by one unit. */
  FlatBoundingBox flat_bb{0, 0, 0, 0};

  bool navigate_nearest = false;
  /** Invalid when navigating to the nearest boundary point is off. */
  GeoPoint nearest = GeoPoint::Invalid();

protected:
  double safety_height_arrival;

  OrderedTaskPoint(TaskPointType type, std::unique_ptr<ObservationZonePoint> &&oz,
                   WaypointPtr waypoint, const TaskBehaviour &behaviour,
                   bool boundary_scored) noexcept;

public:
  ActiveState GetActiveState() const noexcept { return active_state; }
  void SetActiveState(ActiveState state) noexcept { active_state = state; }

  OrderedTaskPoint *GetNext() noexcept { return tp_next; }
  const OrderedTaskPoint *GetNext() const noexcept { return tp_next; }
  OrderedTaskPoint *GetPrevious() noexcept { return tp_previous; }
  const OrderedTaskPoint *GetPrevious() const noexcept { return tp_previous; }

  virtual void SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept;
  virtual void SetOrderedTaskSettings(const OrderedTaskSettings &settings) noexcept;

  /** Stores the neighbours and lets the zone face away from them. */
  virtual void SetNeighbours(OrderedTaskPoint *previous, OrderedTaskPoint *next) noexcept;

  /**
   * Same waypoint, same kind, and each zone equals the other; subclasses add
   * their own fields.
   */
  [[gnu::pure]] virtual bool Equals(const OrderedTaskPoint &other) const noexcept;

  /** Is the aircraft inside the zone (start and finish add height rules)? */
  bool IsInSector(const AircraftState &state) const noexcept override;

  /** When inside, adds the fix to the samples; returns whether anything changed. */
  virtual bool UpdateSampleNear(const AircraftState &state, const FlatProjection &projection);

  /** Sampling outside the point's neighbourhood: nothing. */
  virtual bool UpdateSampleFar(const AircraftState &, const FlatProjection &) {
    return false;
  }

  /** Samples, entry and exit records and the nearest-boundary location. */
  void Reset() noexcept override;

  /**
   * A new point of the same kind at @p waypoint (this point's own when null) with
   * a copy of the zone there.
   */
  std::unique_ptr<OrderedTaskPoint> Clone(const TaskBehaviour &behaviour,
                                          const OrderedTaskSettings &settings,
                                          WaypointPtr waypoint = nullptr) const;

  /** Re-orients the zone, takes its boundary and recomputes the flat box. */
  void UpdateOZ(const FlatProjection &projection);

  /** The flat box of the projected waypoint and boundary points, grown by one unit. */
  void UpdateBoundingBox(const FlatProjection &projection) noexcept;

  const FlatBoundingBox &GetFlatBoundingBox() const noexcept { return flat_bb; }

  /** Boxes that touch overlap. */
  bool BoundingBoxOverlaps(const FlatBoundingBox &other) const noexcept {
    return flat_bb.Overlaps(other);
  }

  /** Extends the box by the waypoint and every boundary point of the zone. */
  void ScanBounds(GeoBounds &bounds) const;

  /**
   * The candidates the distance searches choose from: the boundary for a point
   * still to come and for the active start, else the samples when there are any,
   * else the waypoint for a point already flown, else the boundary.
   */
  [[gnu::pure]] const SearchPointVector &GetSearchPoints() const noexcept;

  /** The edge point toward the aircraft when navigating to the nearest point is on. */
  void UpdateBoundaryNearest(const GeoPoint &location) noexcept;

  bool IsNavigateNearest() const noexcept { return navigate_nearest; }
  const GeoPoint &GetBoundaryNearest() const noexcept { return nearest; }

  /* TaskPoint */
  const GeoPoint &GetLocationRemaining() const noexcept override { return GetLocationMin(); }
  const GeoPoint &GetNavigationLocation() const noexcept override;
  GeoVector GetVectorRemaining(const GeoPoint &) const noexcept override {
    return GetRemainingVector();
  }
  GeoVector GetNextLegVector() const noexcept override;
  double GetElevation() const noexcept override {
    return GetBaseElevation() + safety_height_arrival;
  }

protected:
  bool TransitionConstraint(const GeoPoint &location,
                            const GeoPoint &last_location) const noexcept override {
    return GetObservationZone().TransitionConstraint(location, last_location);
  }

private:
  void UpdateLegs() noexcept;
};
