#include "Rules.hpp"
#include "Foundation/Geo/SearchPointVector.hpp"

#include <cmath>

void
OLCSprint::UpdateTrace(bool force)
{
  if (trace.size() > 1 && IsFinishAltitudeValid(trace.front(), trace.back()))
    ContestDijkstra::UpdateTrace(force);
  else
    ClearTrace();
}

void
OLCSprint::AddStartEdges()
{
  if (n_points == 0)
    return;

  const TracePoint &newest = GetPoint(n_points - 1);
  unsigned start = 0;
  if (newest.time >= 7201) {
    const std::uint32_t earliest = newest.time - 7200;
    while (start < n_points - 1 && GetPoint(start).time < earliest)
      ++start;
  }

  if (newest.altitude >= GetPoint(start).altitude)
    Link(MakeKey(0, start), MakeKey(0, start), dijkstra.GetCurrentValue());
}

void
OLCSprint::AddEdges(ScanTaskPoint node, unsigned min_index)
{
  const unsigned stage = KeyStage(node);
  if (!IsFinalStage(stage + 1)) {
    ContestDijkstra::AddEdges(node, min_index);
    return;
  }

  const unsigned i = KeyIndex(node);
  const unsigned newest = n_points - 1;
  if (newest >= std::max(i, min_index))
    Link(MakeKey(stage + 1, newest), node,
         EdgeValue(stage, GetPoint(i).FlatDistanceTo(GetPoint(newest))));
}

ContestResult
OLCSprint::CalculateResult(const ContestTraceVector &path) const
{
  ContestResult r = ContestDijkstra::CalculateResult(path);
  r.score = 0.16 * r.distance / (3.0 * GetHandicap() + 100);
  return r;
}

ContestResult
OLCSISAT::CalculateResult(const ContestTraceVector &path) const
{
  ContestResult r = ContestDijkstra::CalculateResult(path);
  if (path.size() < 2)
    return r;

  SearchPointVector hull;
  for (const auto &p : path)
    hull.emplace_back(p.location, trace.GetProjection());
  hull.PruneToHull();

  /* a leg's length depends on its ends' locations alone */
  const auto corner = [](const GeoPoint &location) {
    return ContestTracePoint{0, location};
  };
  double perimeter = 0;
  if (hull.size() >= 2)
    for (std::size_t k = 0; k < hull.size(); ++k)
      perimeter += hull_edges.Get(unsigned(k), corner(hull[k].GetLocation()),
                                  corner(hull[(k + 1) % hull.size()].GetLocation()));

  const double closing = hull_edges.Get(ContestTraceVector::MAX_SIZE - 1, path[0],
                                        path[path.size() - 1]);
  r.score = 0.05 * (perimeter + r.distance - closing) / GetHandicap();
  return r;
}

ContestResult
XContestFree::CalculateResult(const ContestTraceVector &path) const
{
  ContestResult r = ContestDijkstra::CalculateResult(path);
  r.score = 100 * r.distance * (dhv_xc ? 0.0015 : 0.001) / GetHandicap();
  return r;
}

SolverResult
Charron::Solve(bool exhaustive)
{
  const SolverResult result = ContestDijkstra::Solve(exhaustive);
  /* the best result's distance is the sum of its path's legs */
  if (result == SolverResult::VALID && six_legs && best_result.distance < 200000) {
    /* as a reset that would find the same path again */
    ForgetResult();
    return SolverResult::FAILED;
  }
  return result;
}

ContestResult
Charron::CalculateResult(const ContestTraceVector &path) const
{
  ContestResult r = ContestDijkstra::CalculateResult(path);
  r.score = 0.4 * r.distance / GetHandicap();
  return r;
}

SolverResult
XContestTriangle::Solve(bool exhaustive)
{
  const SolverResult result = TriangleContest::Solve(exhaustive);
  if (result != SolverResult::FAILED)
    best_bound = 0;
  return result;
}

ContestResult
XContestTriangle::CalculateResult() const
{
  ContestResult r = TriangleContest::CalculateResult();
  if (r.distance > 0 && n_points > 0) {
    const double gap = GetPoint(0).location.EllipsoidDistance(
      GetPoint(n_points - 1).location);
    r.distance = gap > 0.2 * r.distance ? 0 : r.distance - gap;
  }
  r.score = 100 * r.distance * (dhv_xc ? 0.002 : 0.0014) / GetHandicap();
  return r;
}

OLCLeague::OLCLeague(const Trace &_trace) noexcept
  :AbstractContest(0), trace(_trace)
{
  OLCLeague::Reset();
}

void
OLCLeague::Reset()
{
  AbstractContest::Reset();
  classic.clear();
  solution.clear();
  for (unsigned i = 0; i < 5; ++i)
    solution.push_back({TracePoint::NO_TIME, GeoPoint::Invalid()});
}

SolverResult
OLCLeague::Solve(bool)
{
  if (trace.size() < 2 || !IsFinishAltitudeValid(trace.front(), trace.back()))
    return SolverResult::FAILED;

  const TracePoint &first = trace.front(), &last = trace.back();
  solution.clear();
  solution.push_back({first.time, first.location});

  ContestTracePoint taken = solution[0];
  for (unsigned k = 1; k + 1 < classic.size() && solution.size() < 4; ++k) {
    const ContestTracePoint &p = classic[k];
    if (p.time > taken.time && p.time < last.time) {
      solution.push_back(p);
      taken = p;
    }
  }
  while (solution.size() < 4)
    solution.push_back(taken);

  solution.push_back({last.time, last.location});
  SaveSolution();
  return SolverResult::VALID;
}

ContestResult
OLCLeague::CalculateResult() const
{
  ContestResult r;
  r.Reset();
  if (solution.size() < 5 || solution[4].time == TracePoint::NO_TIME)
    return r;

  for (unsigned k = 0; k < 4; ++k)
    r.distance += leg_lengths.Get(k, solution[k], solution[k + 1]);
  r.time = double(solution[4].time) - double(solution[0].time);
  r.score = 0.2 * r.distance / (3.0 * GetHandicap() + 100);
  return r;
}

OLCPlus::OLCPlus() noexcept
  :AbstractContest(0)
{
  OLCPlus::Reset();
}

void
OLCPlus::Reset()
{
  AbstractContest::Reset();
  classic_result.Reset();
  fai_result.Reset();
  classic_path.clear();
  fai_path.clear();
}

SolverResult
OLCPlus::Solve(bool)
{
  return SaveSolution() ? SolverResult::VALID : SolverResult::FAILED;
}

ContestResult
OLCPlus::CalculateResult() const
{
  ContestResult r = classic_result;
  r.score = (0.3 * fai_result.distance + classic_result.distance) * 0.1 /
    GetHandicap();
  return r;
}

ThreeResultContest::ThreeResultContest() noexcept
  :AbstractContest(0)
{
  ThreeResultContest::Reset();
}

void
ThreeResultContest::Reset()
{
  AbstractContest::Reset();
  for (auto &r : results)
    r.Reset();
  for (auto &p : paths)
    p.clear();
}

SolverResult
ThreeResultContest::Solve(bool)
{
  return SaveSolution() ? SolverResult::VALID : SolverResult::FAILED;
}

unsigned
DMStFree::GetBestIndex() const noexcept
{
  if (results[1].score >= results[0].score && results[1].score >= results[2].score)
    return 1;
  if (results[2].score >= results[0].score)
    return 2;
  return 0;
}

ContestResult
DMStFree::CalculateResult() const
{
  return results[GetBestIndex()];
}

ContestResult
WeglideFree::CalculateResult() const
{
  ContestResult r = results[0];
  double s = (results[0].distance / 1000 +
              std::max(0.2 * results[2].distance / 1000,
                       0.3 * results[1].distance / 1000)) * 100 / GetHandicap();
  if (s < 50)
    s = 0;
  r.score = std::round(s * 100) / 100;
  return r;
}
