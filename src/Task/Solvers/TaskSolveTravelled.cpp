#include "Task/Solvers/TaskSolveTravelled.hpp"

double
TaskSolveTravelled::EvaluateTimeError()
{
  res = tm.GlideSolution(aircraft);
  if (!res.IsOk())
    return 999999;
  return (res.time_elapsed + res.time_virtual - dt) * inv_dt;
}

double
TaskSolveTravelled::Search(double guess)
{
  if (!(inv_dt > 0) || !tm.IsSolvable())
    return guess;
  return FindZero(guess);
}

double
TaskCruiseEfficiency::f(double ce)
{
  tm.SetCruiseEfficiency(ce);
  return EvaluateTimeError();
}

double
TaskEffectiveMacCready::f(double mc)
{
  tm.SetMacCready(mc);
  return EvaluateTimeError();
}
