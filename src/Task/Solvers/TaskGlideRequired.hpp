#pragma once

#include "Foundation/Math/ZeroFinder.hpp"
#include "Task/Solvers/TaskMacCready.hpp"

/** The glide gradient with which the remaining task ends exactly at the arrival altitude. */
class TaskGlideRequired final : public ZeroFinder {
  TaskMacCreadyRemaining tm;
  GlideResult res;
  const AircraftState aircraft;

public:
  /** Over the points still to fly; the polar is used at MacCready 0. */
  template<typename It>
  TaskGlideRequired(It begin, It end, const AircraftState &_aircraft,
                    const GlideSettings &settings, const GlidePolar &polar)
    : ZeroFinder(-10, 10, 0.001), tm(begin, end, settings, polar), aircraft(_aircraft) {
    tm.SetMacCready(0);
    res.Reset();
  }

  TaskGlideRequired(TaskPoint *point, const AircraftState &_aircraft,
                    const GlideSettings &settings, const GlidePolar &polar) noexcept
    : ZeroFinder(-10, 10, 0.001), tm(point, settings, polar), aircraft(_aircraft) {
    tm.SetMacCready(0);
    res.Reset();
  }

  /** The least altitude difference over the legs flown with this sink rate. */
  double f(double sink_rate) override;

  /** Sink over speed, positive when descending; 0 when there is nothing to solve. */
  double Search(double sink_rate = 0);
};
