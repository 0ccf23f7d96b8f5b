#pragma once

#include "Foundation/Math/ZeroFinder.hpp"
#include "Task/Solvers/TaskMacCready.hpp"

/** The MacCready value with which the remaining task ends exactly at the arrival altitude. */
class TaskBestMc final : public ZeroFinder {
  TaskMacCreadyRemaining tm;
  GlideResult res;
  const AircraftState aircraft;

public:
  static constexpr double kTolerance = 0.0001;

  /** Over the points still to fly (the active one first), searching 0 … 10. */
  template<typename It>
  TaskBestMc(It begin, It end, const AircraftState &_aircraft, const GlideSettings &settings,
             const GlidePolar &polar)
    : ZeroFinder(0, 10, kTolerance), tm(begin, end, settings, polar), aircraft(_aircraft) {
    res.Reset();
  }

  /** Over a single point (the goto task): never below 0.1. */
  TaskBestMc(TaskPoint *point, const AircraftState &_aircraft, const GlideSettings &settings,
             const GlidePolar &polar) noexcept
    : ZeroFinder(0.1, 10, kTolerance), tm(point, settings, polar), aircraft(_aircraft) {
    res.Reset();
  }

  double f(double mc) override;

  /**
   * Writes the best MacCready to @p result and returns true; when the task cannot
   * be reached even at MacCready 0, or no acceptable value is found, writes
   * @p mc (the current value) and returns false.
   */
  bool Search(double mc, double &result);

private:
  /** The last solution is valid and at most 2 × tolerance × distance short. */
  bool IsAcceptable() const noexcept;
};
