#pragma once

#include "Foundation/Math/ZeroFinder.hpp"
#include "Task/Solvers/TaskMacCready.hpp"

/**
 * Searches a figure of the polar with which the part of the task flown would have
 * taken exactly the time it took.
 */
class TaskSolveTravelled : public ZeroFinder {
protected:
  TaskMacCreadyTravelled tm;
  GlideResult res;
  const AircraftState aircraft;
  /** Seconds since the start was entered. */
  double dt;
  /** 1 / dt; 0 when dt is not positive. */
  double inv_dt;

  template<typename It>
  TaskSolveTravelled(It begin, It end, unsigned active_index, const AircraftState &_aircraft,
                     const GlideSettings &settings, const GlidePolar &polar, double xmin,
                     double xmax)
    : ZeroFinder(xmin, xmax, 0.001), tm(begin, end, active_index, settings, polar),
      aircraft(_aircraft) {
    res.Reset();
    const double start_time = tm.GetStartTime();
    dt = start_time >= 0 ? aircraft.time - start_time : 0;
    inv_dt = dt > 0 ? 1 / dt : 0;
  }

  ~TaskSolveTravelled() = default;

  /** The relative time error of the travelled solution; 999999 when it is not valid. */
  double EvaluateTimeError();

public:
  /** The root from @p guess; @p guess itself before the start (nothing flown). */
  double Search(double guess);
};

/** The cruise efficiency achieved since the start; searched in 0.1 … 2. */
class TaskCruiseEfficiency final : public TaskSolveTravelled {
public:
  template<typename It>
  TaskCruiseEfficiency(It begin, It end, unsigned active_index, const AircraftState &aircraft,
                       const GlideSettings &settings, const GlidePolar &polar)
    : TaskSolveTravelled(begin, end, active_index, aircraft, settings, polar, 0.1, 2) {}

  double f(double ce) override;
};

/** The MacCready value achieved since the start; searched in 0.001 … 10. */
class TaskEffectiveMacCready final : public TaskSolveTravelled {
public:
  template<typename It>
  TaskEffectiveMacCready(It begin, It end, unsigned active_index,
                         const AircraftState &aircraft, const GlideSettings &settings,
                         const GlidePolar &polar)
    : TaskSolveTravelled(begin, end, active_index, aircraft, settings, polar, 0.001, 10) {}

  double f(double mc) override;
};
