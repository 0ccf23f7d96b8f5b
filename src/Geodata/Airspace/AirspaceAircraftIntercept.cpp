#include "AirspaceAircraftIntercept.hpp"

#include <algorithm>
#include <cmath>

bool
InterceptModel::IsReachable(double distance) const noexcept
{
  const InterceptPerformance &p = performance;

  if (altitude > top &&
      !(std::max(p.max_descent, p.cruise_descent) + p.tolerance > 0))
    return false;

  if (altitude < base &&
      !(std::max(-p.cruise_descent, p.max_climb) + p.tolerance > 0))
    return false;

  return distance <= 0 || p.cruise_speed > 0;
}

double
InterceptModel::Time(double distance, double height) const noexcept
{
  const InterceptPerformance &p = performance;

  const double t_cruise = distance > 0 ? distance / p.cruise_speed : 0;
  const double h_cruise = p.cruise_descent * t_cruise;

  if (std::fabs(height - h_cruise) < 1)
    return t_cruise;

  if (height < h_cruise) {
    /* must climb */
    const double rate = p.tolerance + p.max_climb;
    return rate > 0
      ? t_cruise + (h_cruise - height) / rate
      : NO_SOLUTION;
  }

  const double rate = p.tolerance + p.max_descent;
  return rate > 0
    ? std::max(t_cruise, (height - h_cruise) / rate)
    : NO_SOLUTION;
}

AirspaceInterceptSolution
InterceptModel::SolveVertical(double distance) const noexcept
{
  AirspaceInterceptSolution solution = AirspaceInterceptSolution::Invalid();
  if (!IsReachable(distance))
    return solution;

  if (base >= top) {
    const double t = Time(distance, altitude - top);
    if (t < NO_SOLUTION) {
      solution.distance = distance;
      solution.altitude = top;
      solution.elapsed_time = t;
    }
    return solution;
  }

  AirspaceAircraftInterceptVertical search(*this, distance, base, top);
  const double h = search.FindMin(base);
  if (search.last_time < NO_SOLUTION) {
    solution.distance = distance;
    solution.altitude = h;
    solution.elapsed_time = search.last_time;
  }
  return solution;
}

AirspaceInterceptSolution
InterceptModel::SolveHorizontal(double d1, double d2, double h) const noexcept
{
  AirspaceInterceptSolution solution = AirspaceInterceptSolution::Invalid();
  if (!IsReachable(d2))
    return solution;

  if (d1 >= d2) {
    const double t = Time(d2, altitude - h);
    if (t < NO_SOLUTION) {
      solution.distance = d2;
      solution.altitude = h;
      solution.elapsed_time = t;
    }
    return solution;
  }

  AirspaceAircraftInterceptHorizontal search(*this, d1, d2, h);
  const double d = search.FindMin(d1);
  if (search.last_time < NO_SOLUTION) {
    solution.distance = d;
    solution.altitude = h;
    solution.elapsed_time = search.last_time;
  }
  return solution;
}
