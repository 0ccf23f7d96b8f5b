#include "Task/Solvers/TaskGlideRequired.hpp"

double
TaskGlideRequired::f(double sink_rate)
{
  res = tm.GlideSink(aircraft, sink_rate);
  return res.altitude_difference;
}

double
TaskGlideRequired::Search(double sink_rate)
{
  if (!tm.IsSolvable())
    return 0;

  const double s = FindZero(sink_rate);
  return res.v_opt > 0 ? s / res.v_opt : 0;
}
