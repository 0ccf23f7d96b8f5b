#include "Task/Solvers/TaskMinTarget.hpp"

double
TaskMinTarget::f(double p)
{
  tm.SetRange(p, force_current, aircraft.location);
  res = tm.GlideSolution(aircraft);
  return res.time_elapsed - t_remaining;
}

double
TaskMinTarget::Search(double p)
{
  if (!tm.IsSolvable() || !tm.HasMovableTargets())
    return p;

  force_current = false;
  double x = FindZero(p);
  if (!res.IsOk()) {
    force_current = true;
    x = FindZero(p);
  }
  return x;
}
