#pragma once

#include "AirspaceInterceptSolution.hpp"
#include "InterceptPerformance.hpp"
#include "Foundation/Math/ZeroFinder.hpp"

/**
 * The solution model of the intercept search: how long the aircraft at
 * @p altitude needs, with a performance, to cover a horizontal distance
 * and a height difference, and whether it can reach an airspace between
 * @p base and @p top at all.
 */
class InterceptModel {
  const InterceptPerformance &performance;
  const double altitude, base, top;

public:
  /** the time that stands for "never" */
  static constexpr double NO_SOLUTION = 1e6;

  InterceptModel(const InterceptPerformance &_performance, double _altitude,
                 double _base, double _top) noexcept
    :performance(_performance), altitude(_altitude), base(_base), top(_top) {}

  double GetAltitude() const noexcept { return altitude; }

  /** Can the aircraft climb or descend into the band, and move over
      @p distance? */
  [[gnu::pure]] bool IsReachable(double distance) const noexcept;

  /** seconds to cover @p distance and lose @p height (negative: gain);
      NO_SOLUTION when it cannot. */
  [[gnu::pure]] double Time(double distance, double height) const noexcept;

  /** The quickest altitude of the band at @p distance. */
  [[gnu::pure]] AirspaceInterceptSolution
  SolveVertical(double distance) const noexcept;

  /** The quickest distance between @p d1 and @p d2 at the boundary
      altitude @p h. */
  [[gnu::pure]] AirspaceInterceptSolution
  SolveHorizontal(double d1, double d2, double h) const noexcept;
};

/** The minimum search over the target altitude at a fixed distance. */
class AirspaceAircraftInterceptVertical final : public ZeroFinder {
  const InterceptModel &model;
  const double distance;

public:
  double last_time = InterceptModel::NO_SOLUTION;

  AirspaceAircraftInterceptVertical(const InterceptModel &_model,
                                    double _distance,
                                    double base, double top) noexcept
    :ZeroFinder(base, top, 1), model(_model), distance(_distance) {}

  double f(double altitude) override {
    return last_time = model.Time(distance, model.GetAltitude() - altitude);
  }
};

/** The minimum search over the distance at a fixed boundary altitude. */
class AirspaceAircraftInterceptHorizontal final : public ZeroFinder {
  const InterceptModel &model;
  const double boundary_altitude;

public:
  double last_time = InterceptModel::NO_SOLUTION;

  AirspaceAircraftInterceptHorizontal(const InterceptModel &_model,
                                      double d1, double d2,
                                      double _boundary_altitude) noexcept
    :ZeroFinder(d1, d2, 1), model(_model),
     boundary_altitude(_boundary_altitude) {}

  double f(double distance) override {
    return last_time = model.Time(distance,
                                  model.GetAltitude() - boundary_altitude);
  }
};
