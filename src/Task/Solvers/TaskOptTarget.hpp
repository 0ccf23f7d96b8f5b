#pragma once

#include "Foundation/Math/ZeroFinder.hpp"
#include "Task/Points/AATIsoline.hpp"
#include "Task/Solvers/TaskMacCready.hpp"

class AATPoint;

/** Slides the active area point's target along its isoline to the quickest remaining task. */
class TaskOptTarget final : public ZeroFinder {
  TaskMacCreadyRemaining tm;
  GlideResult res;
  const AircraftState aircraft;
  AATPoint &tp_current;
  const AATIsolineSegment iso;
  /** The targets before the search; invalid for points without one. */
  std::array<GeoPoint, TaskMacCready::kMaxPoints> saved_targets;

public:
  /** Over the points still to fly, @p current (an area point) first. */
  template<typename It>
  TaskOptTarget(It begin, It end, const AircraftState &_aircraft,
                const GlideSettings &settings, const GlidePolar &polar, AATPoint &current,
                const FlatProjection &projection)
    : ZeroFinder(0.02, 0.98, 0.01), tm(begin, end, settings, polar, false),
      aircraft(_aircraft), tp_current(current), iso(current, projection) {
    res.Reset();
  }

  /** Remaining time with the target at @p p along the isoline segment. */
  double f(double p) override;

  /**
   * The parameter of the quickest target, which stays set; -1 when the target is
   * locked, the isoline unusable or no valid solution found (every target is then
   * as before).
   */
  double Search(double p = 0.5);

private:
  void SaveTargets() noexcept;
  void RestoreTargets() noexcept;
};
