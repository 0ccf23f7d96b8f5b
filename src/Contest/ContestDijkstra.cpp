#include "ContestDijkstra.hpp"

#include <cassert>
#include <limits>
#include <vector>

ContestDijkstra::ContestDijkstra(const Trace &_trace, bool _continuous,
                                 unsigned n_legs, int _finish_alt_diff,
                                 double _min_leg_distance) noexcept
  :AbstractContest(_finish_alt_diff), TraceManager(_trace),
   num_stages(n_legs + 1), continuous(_continuous),
   min_leg_distance(_min_leg_distance),
   use_optimiser(true)
{
  weights.fill(5);
  solution.clear();
  ResetOptimiser();
}

void
ContestDijkstra::Reset()
{
  dijkstra.Clear();
  ClearTrace();
  finished = false;
  ResetOptimiser();
  saved_path.reset();
  published_time = 0;
  exact_points = 0;
  exact_time = 0;
  AbstractContest::Reset();
}

void
ContestDijkstra::ResetOptimiser()
{
  optimiser.Reset(num_stages - 1, finish_alt_diff, min_leg_distance, keeps_shorter);
}

void
ContestDijkstra::ShareProgramme(ContestDijkstra &owner)
{
  assert(owner.num_stages == num_stages + 1 && &owner.trace == &trace);
  longer = &owner;
  owner.keeps_shorter = true;
  owner.ResetOptimiser();
  owner.ClearTrace();
}

static PathOptimiser::Point
ToOptimiserPoint(const TracePoint &p) noexcept
{
  return {p.flat_location.x, p.flat_location.y, p.altitude, p.location};
}

void
ContestDijkstra::LoadOptimiser()
{
  if (trace.GetAppendSerial() == append_serial && n_points > 0)
    return;

  if (n_points == 0 || CheckMoveTrace(continuous)) {
    UpdateTraceFull();
    ResetOptimiser();
    saved_path.reset();
    exact_points = 0;
    exact_time = 0;
    for (unsigned i = 0; i < n_points; ++i)
      optimiser.Append(ToOptimiserPoint(GetPoint(i)));
    return;
  }

  const unsigned n = n_points;
  if (UpdateTraceTail())
    for (unsigned i = n; i < n_points; ++i)
      optimiser.Append(ToOptimiserPoint(GetPoint(i)));
}

void
ContestDijkstra::LoadPoints()
{
  if (trace.GetAppendSerial() == append_serial && n_points > 0)
    return;

  if (n_points == 0 || CheckMoveTrace(continuous)) {
    UpdateTraceFull();
    saved_path.reset();
    exact_points = 0;
    exact_time = 0;
    return;
  }

  UpdateTraceTail();
}

/* In flight the exact solve, a few passes over the whole trace, runs when
   the points have doubled since the last one, ten minutes of flight
   later, or once the trace stops growing; the shown score in between is
   the best path that keeps the finish height rule. */
bool
ContestDijkstra::IsExactSolveDue(bool new_points) const noexcept
{
  if (!new_points || n_points >= 2 * exact_points)
    return true;
  return GetPoint(n_points - 1).time >= std::uint64_t(exact_time) + 600;
}

SolverResult
ContestDijkstra::SolveOptimised(bool exhaustive)
{
  if (trace.size() < num_stages) {
    ClearTrace();
    ResetOptimiser();
    saved_path.reset();
    return SolverResult::FAILED;
  }

  /* a solver of one leg less reads its path from the longer one's
     programme, which its owner advanced just before */
  const bool less = longer != nullptr;
  PathOptimiser &programme = less ? longer->optimiser : optimiser;
  const unsigned before = n_points;
  if (less)
    LoadPoints();
  else
    LoadOptimiser();
  if (n_points < num_stages || programme.size() != n_points)
    return SolverResult::FAILED;

  /* a non-exhaustive step goes through a bounded number of new points */
  const bool caught_up = less
    ? programme.GetAdvanced() == n_points
    : programme.Advance(exhaustive ? std::numeric_limits<unsigned>::max() : 1024);
  const bool grew = n_points != before;
  if (caught_up && programme.IsPending(less) &&
      (exhaustive || IsExactSolveDue(grew))) {
    programme.SolveExact(less);
    exact_points = n_points;
    exact_time = GetPoint(n_points - 1).time;
  }

  std::optional<PathOptimiser::Path> path = programme.GetBest(less);
  if (predicted.HasTime() && caught_up) {
    auto extra = programme.BestToExtra(ToOptimiserPoint(predicted), less);
    if (extra && (!path || extra->value > path->value))
      path = extra;
  }

  if (!path || (saved_path && saved_path->value == path->value &&
                saved_path->indices == path->indices))
    return SolverResult::FAILED;

  /* in flight a longer path is published at most every 30 s of new
     points (scoring it measures its legs), the last one as soon as the
     trace stops growing */
  const std::uint32_t newest = GetPoint(n_points - 1).time;
  if (!exhaustive && grew && saved_path &&
      newest < std::uint64_t(published_time) + 30)
    return SolverResult::FAILED;
  saved_path = path;
  published_time = newest;

  for (unsigned stage = 0; stage < num_stages; ++stage) {
    const unsigned i = path->indices[stage];
    solution_indices[stage] = i == PathOptimiser::EXTRA_FINISH ? PREDICTED_INDEX : i;
  }
  return SaveSearchSolution() ? SolverResult::VALID : SolverResult::FAILED;
}

SolverResult
ContestDijkstra::Solve(bool exhaustive)
{
  return use_optimiser ? SolveOptimised(exhaustive) : SolveDijkstra(exhaustive);
}

void
ContestDijkstra::UpdateTrace(bool force)
{
  if (trace.GetAppendSerial() == append_serial)
    return;

  /* nothing loaded yet: a continuous solver would otherwise wait for the
     trace's first thinning */
  if (n_points > 0 && !CheckMoveTrace(continuous)) {
    if (finished) {
      const unsigned n = n_points;
      if (UpdateTraceTail())
        AddIncrementalEdges(n);
      return;
    }

    if (!force)
      return;

    if (incremental && continuous) {
      if (UpdateTraceTail()) {
        trace_dirty = true;
        first_finish_candidate = incremental ? n_points - 1 : 0;
      }
      return;
    }
  }

  UpdateTraceFull();
  trace_dirty = true;
  finished = false;
  first_finish_candidate = incremental && n_points > 0 ? n_points - 1 : 0;
}

void
ContestDijkstra::AddIncrementalEdges(unsigned first_new)
{
  finished = false;
  first_finish_candidate = first_new;

  const std::vector<std::pair<ScanTaskPoint, unsigned>> nodes = [this] {
    std::vector<std::pair<ScanTaskPoint, unsigned>> v;
    v.reserve(dijkstra.GetMap().size());
    for (const auto &[key, edge] : dijkstra.GetMap())
      v.emplace_back(key, edge.value);
    return v;
  }();

  for (const auto &[key, value] : nodes) {
    if (IsFinalStage(KeyStage(key)))
      continue;
    dijkstra.SetCurrentValue(value);
    AddEdges(key, first_new);
  }

  AddStartEdges();
}

SolverResult
ContestDijkstra::SolveDijkstra(bool exhaustive)
{
  if (trace.size() < num_stages) {
    ClearTrace();
    finished = false;
    return SolverResult::FAILED;
  }

  const unsigned budget = exhaustive
    ? std::numeric_limits<unsigned>::max()
    : 25;

  if (finished || dijkstra.IsEmpty()) {
    UpdateTrace(exhaustive);
    if (n_points < num_stages)
      return SolverResult::FAILED;
    if (trace_dirty)
      return Restart(budget);
    /* incremental edges of new points continue the search */
    if (!finished && dijkstra.IsEmpty())
      return SolverResult::FAILED;
    return Continue(budget);
  }

  if (exhaustive || n_points < num_stages ||
      trace.GetModifySerial() != modify_serial) {
    UpdateTrace(exhaustive);
    if (n_points < num_stages)
      return SolverResult::FAILED;
    if (trace_dirty)
      return Restart(budget);
    return Continue(budget);
  }

  if (trace_dirty)
    return Restart(budget);

  return Search(budget);
}

SolverResult
ContestDijkstra::Continue(unsigned budget)
{
  if (!dijkstra.IsEmpty())
    return Search(budget);

  if (incremental && continuous)
    finished = true;
  else
    dijkstra.Clear();
  return SolverResult::FAILED;
}

SolverResult
ContestDijkstra::Restart(unsigned budget)
{
  trace_dirty = false;
  finished = false;
  dijkstra.Clear();
  dijkstra.Reserve(5000);
  StartSearch();
  AddStartEdges();
  if (dijkstra.IsEmpty())
    return SolverResult::FAILED;
  return Search(budget);
}

SolverResult
ContestDijkstra::Search(unsigned budget)
{
  bool found = false;
  unsigned count = 0;
  while (true) {
    const ScanTaskPoint node = dijkstra.Pop();
    if (IsFinalStage(KeyStage(node))) {
      ScanTaskPoint k = node;
      for (unsigned stage = num_stages; stage-- > 0;) {
        solution_indices[stage] = KeyIndex(k);
        k = dijkstra.GetParent(k);
      }
      found = true;
      break;
    }

    AddEdges(node);
    if (dijkstra.IsEmpty())
      break;

    if (++count > budget)
      return SolverResult::INCOMPLETE;
  }

  if (incremental && continuous)
    finished = true;
  else
    dijkstra.Clear();

  if (found)
    return SaveSearchSolution() ? SolverResult::VALID : SolverResult::FAILED;
  return SolverResult::FAILED;
}

void
ContestDijkstra::AddStartEdges()
{
  const unsigned value = dijkstra.GetCurrentValue();
  const int limit = n_points > 0
    ? GetPoint(n_points - 1).altitude + finish_alt_diff
    : 0;
  for (unsigned i = 0; i < n_points; ++i) {
    if (incremental && GetPoint(i).altitude > limit)
      continue;
    Link(MakeKey(0, i), MakeKey(0, i), value);
  }
}

unsigned
ContestDijkstra::FindStart(ScanTaskPoint node) const noexcept
{
  while (KeyStage(node) > 0)
    node = dijkstra.GetParent(node);
  return KeyIndex(node);
}

void
ContestDijkstra::AddEdges(ScanTaskPoint node, unsigned min_index)
{
  const unsigned stage = KeyStage(node);
  const unsigned i = KeyIndex(node);
  const unsigned next_stage = stage + 1;
  const TracePoint &origin = GetPoint(i);

  unsigned first = std::max(i, min_index);
  int altitude_limit = 0;
  const bool final = IsFinalStage(next_stage);
  if (final) {
    altitude_limit = GetPoint(FindStart(node)).altitude - finish_alt_diff;
    first = std::max(first, first_finish_candidate);
  }

  bool previous_met = false;
  for (unsigned j = first; j < n_points; ++j) {
    const TracePoint &destination = GetPoint(j);
    if (min_leg_distance > 0 &&
        !(destination.flat_location == origin.flat_location) &&
        origin.location.EllipsoidDistance(destination.location) < min_leg_distance)
      continue;

    const bool met = destination.altitude >= altitude_limit;
    if (met || previous_met)
      Link(MakeKey(next_stage, j), node,
           EdgeValue(stage, origin.FlatDistanceTo(destination)));
    previous_met = met;
  }

  if (final && predicted.HasTime())
    Link(MakeKey(next_stage, PREDICTED_INDEX), node,
         EdgeValue(stage, origin.FlatDistanceTo(predicted)));
}

bool
ContestDijkstra::SaveSearchSolution()
{
  solution.clear();
  for (unsigned stage = 0; stage < num_stages; ++stage) {
    const unsigned index = solution_indices[stage];
    const TracePoint &p = index != PREDICTED_INDEX
      ? GetPoint(index)
      : (predicted.HasTime() ? predicted : GetPoint(n_points - 1));
    solution.push_back({p.time, p.location});
  }
  return SaveSolution();
}

ContestResult
ContestDijkstra::CalculateResult(const ContestTraceVector &path) const
{
  ContestResult result;
  result.Reset();
  if (path.size() < 2)
    return result;

  result.time = double(path[path.size() - 1].time) - double(path[0].time);
  double weighted = 0;
  for (unsigned k = 0; k + 1 < path.size(); ++k) {
    const double leg = leg_lengths.Get(k, path[k], path[k + 1]);
    result.distance += leg;
    weighted += weights[k] * leg;
  }
  result.score = weighted * 0.02 / GetHandicap();
  return result;
}

ContestResult
ContestDijkstra::CalculateResult() const
{
  return CalculateResult(solution);
}
