#include "ContestSolverSet.hpp"

void
ContestSolverSet::Slot::Reset()
{
  trace.Clear();
  classic.Reset();
  quad.Reset();
  triangle.Reset();
  out_and_return.Reset();
}

ContestSolverSet::ContestSolverSet(const Trace &_full,
                                   const Trace &_contest) noexcept
  :full(_full), contest(_contest)
{
  times.fill(-1);
  Reset();
}

void
ContestSolverSet::Reset()
{
  small.Reset();
  large.Reset();
  for (auto &r : results)
    r.Reset();
  times.fill(-1);
  scored = false;
  counters[0] = counters[1] = 0;
}

void
ContestSolverSet::CopyRange(const Trace &source, Slot &slot,
                            unsigned from, unsigned to)
{
  slot.Reset();
  for (const TracePoint &p : source)
    if (p.time >= from && p.time <= to)
      slot.trace.Append(p);
}

std::array<ContestResult, ContestSolverSet::N_RULES>
ContestSolverSet::Solve(Slot &slot, unsigned handicap)
{
  std::array<AbstractContest *, N_RULES> solvers{
    &slot.classic, &slot.quad, &slot.triangle, &slot.out_and_return};

  std::array<ContestResult, N_RULES> results;
  for (unsigned i = 0; i < N_RULES; ++i) {
    AbstractContest &s = *solvers[i];
    s.SetHandicap(handicap != 0 ? handicap : 100);
    /* an exhaustive step may still end without a path: retry until
       nothing is new */
    while (s.Solve(true) == SolverResult::INCOMPLETE) {}
    results[i] = s.GetBestResult();
  }
  return results;
}

const char *
DMStKindToString(unsigned kind) noexcept
{
  switch (kind) {
  case 1:
    return "quadrilateral";
  case 2:
    return "triangle";
  case 3:
    return "out-and-return";
  default:
    return "";
  }
}
