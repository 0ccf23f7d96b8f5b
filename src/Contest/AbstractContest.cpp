#include "AbstractContest.hpp"
#include "Trace.hpp"

AbstractContest::AbstractContest(int _finish_alt_diff) noexcept
  :finish_alt_diff(_finish_alt_diff)
{
  best_result.Reset();
  best_solution.clear();
}

void
AbstractContest::Reset()
{
  best_result.Reset();
}

bool
AbstractContest::SaveSolution()
{
  const ContestResult result = CalculateResult();
  if (result.score > best_result.score) {
    best_result = result;
    best_solution = GetCurrentPath();
    return true;
  }
  return false;
}

bool
AbstractContest::Score(ContestResult &result, ContestTraceVector &solution,
                       bool exhaustive)
{
  if (Solve(exhaustive) != SolverResult::VALID)
    return false;
  result = best_result;
  solution = best_solution;
  return true;
}

bool
AbstractContest::IsFinishAltitudeValid(const TracePoint &start,
                                       const TracePoint &finish) const noexcept
{
  return int(finish.altitude) + finish_alt_diff >= int(start.altitude);
}

double
LegLengths::Get(unsigned k, const ContestTracePoint &from,
                const ContestTracePoint &to) const noexcept
{
  const auto same = [](const ContestTracePoint &a, const ContestTracePoint &b) {
    return a.time == b.time && a.location == b.location;
  };
  Leg &leg = legs[k];
  if (leg.length < 0 || !same(leg.from, from) || !same(leg.to, to))
    leg = {from, to, from.location.EllipsoidDistance(to.location)};
  return leg.length;
}
