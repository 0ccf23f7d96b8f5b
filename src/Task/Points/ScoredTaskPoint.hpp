#pragma once

#include "TaskGlide/AircraftState.hpp"
#include "Task/Points/SampledTaskPoint.hpp"

class FlatProjection;

/** A sampled point that records when the aircraft entered and left its zone. */
class ScoredTaskPoint : public SampledTaskPoint {
  /** Time -1: none recorded. */
  AircraftState state_entered;
  AircraftState state_exited;

public:
  ScoredTaskPoint(const GeoPoint &location, bool boundary_scored) noexcept;

  /** Clears the samples and the entry and exit records. */
  virtual void Reset() noexcept;

  /** Inside now, outside at the last fix, and the zone lets the crossing count. */
  [[gnu::pure]] virtual bool CheckEnterTransition(const AircraftState &now,
                                                  const AircraftState &last) const noexcept;

  /** The entry test with the two fixes swapped. */
  [[gnu::pure]] virtual bool CheckExitTransition(const AircraftState &now,
                                                 const AircraftState &last) const noexcept;

  /** May an entry be recorded now? */
  [[gnu::pure]] virtual bool EntryPrecondition() const noexcept { return true; }

  /** Scored at the moment of leaving the zone (the start). */
  [[gnu::pure]] virtual bool IsScoredOnExit() const noexcept { return false; }

  /** Scored at the first entry, which is kept (the finish). */
  [[gnu::pure]] virtual bool IsScoredOnEntry() const noexcept { return false; }

  /**
   * Detects an entry; the current fix is recorded when the entry precondition
   * holds, except that a point scored on entry keeps its first entry.
   */
  bool TransitionEnter(const AircraftState &now, const AircraftState &last) noexcept;

  /**
   * Detects an exit; the last fix (still inside) is recorded, and a point scored
   * on exit first cuts its samples back to it.
   */
  bool TransitionExit(const AircraftState &now, const AircraftState &last,
                      const FlatProjection &projection);

  bool HasEntered() const noexcept { return state_entered.HasTime(); }
  bool HasExited() const noexcept { return state_exited.HasTime(); }
  const AircraftState &GetEnteredState() const noexcept { return state_entered; }
  const AircraftState &GetExitedState() const noexcept { return state_exited; }

  /** The exit for a point scored on exit once it has been left, else the entry. */
  const AircraftState &GetScoredState() const noexcept {
    return IsScoredOnExit() && HasExited() ? state_exited : state_entered;
  }

  /**
   * Where the point is scored from: the minimum search point when it is scored
   * from its boundary or was never entered, else the waypoint.
   */
  [[gnu::pure]] const GeoPoint &GetLocationScored() const noexcept {
    if (IsBoundaryScored() || !HasEntered())
      return GetLocationMin();
    return GetNominalPoints().front().GetLocation();
  }

protected:
  /** The point's own inside test (zone and height rules). */
  [[gnu::pure]] virtual bool IsInSector(const AircraftState &state) const noexcept = 0;

  /** The zone's rule on which crossings count. */
  [[gnu::pure]] virtual bool TransitionConstraint(const GeoPoint &location,
                                                  const GeoPoint &last_location) const noexcept = 0;

  ~ScoredTaskPoint() = default;
};
