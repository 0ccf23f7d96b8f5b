#pragma once

#include "Foundation/Math/ZeroFinder.hpp"
#include "Task/Solvers/TaskMacCready.hpp"

/**
 * Moves the area targets (all to the same range between their minimum and maximum
 * points) so that the remaining task takes the time left until the minimum time.
 */
class TaskMinTarget final : public ZeroFinder {
  TaskMacCreadyRemaining tm;
  GlideResult res;
  const AircraftState aircraft;
  /** Seconds left until the task's minimum time. */
  const double t_remaining;
  bool force_current = false;

public:
  /** Over the points still to fly (the active one first). */
  template<typename It>
  TaskMinTarget(It begin, It end, const AircraftState &_aircraft,
                const GlideSettings &settings, const GlidePolar &polar, double _t_remaining)
    : ZeroFinder(0, 1, 0.002), tm(begin, end, settings, polar, false), aircraft(_aircraft),
      t_remaining(_t_remaining) {
    res.Reset();
  }

  /** Remaining time of the solution with the targets at range @p p, less the time left. */
  double f(double p) override;

  /**
   * The range found (the targets stay there); @p p itself when no point has a
   * target that may move.
   */
  double Search(double p = 0);
};
