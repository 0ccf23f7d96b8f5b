#include "Task/Solvers/TaskBestMc.hpp"

#include <algorithm>

double
TaskBestMc::f(double mc)
{
  tm.SetMacCready(std::max(mc, 0.001));
  res = tm.GlideSolution(aircraft);
  return res.altitude_difference;
}

bool
TaskBestMc::IsAcceptable() const noexcept
{
  return res.IsOk() && res.altitude_difference >= -2 * tolerance * res.vector.distance;
}

bool
TaskBestMc::Search(double mc, double &result)
{
  f(0);
  if (!IsAcceptable()) {
    result = mc;
    return false;
  }

  const double x = FindZero(mc);
  if (IsAcceptable()) {
    result = x;
    return true;
  }

  result = mc;
  return false;
}
