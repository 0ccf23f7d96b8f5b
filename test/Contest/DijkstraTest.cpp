#include "Contest/ContestDijkstra.hpp"
#include "ContestFixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

namespace {

/**
 * A plain free-distance solver of @p legs over a trace; @p dijkstra: the
 * stepped Dijkstra search of the rules that choose their own finishes
 * instead of the exact optimiser.
 */
class TestDijkstra : public ContestDijkstra {
public:
  TestDijkstra(const Trace &trace, unsigned legs, int finish_alt_diff = 1000,
               bool dijkstra = false, double min_leg = 0)
    :ContestDijkstra(trace, true, legs, finish_alt_diff, min_leg) {
    use_optimiser = !dijkstra;
  }

  /** Weighted flat length of the last found path. */
  std::uint64_t FoundLength() const {
    std::uint64_t sum = 0;
    for (unsigned k = 0; k + 1 < num_stages; ++k)
      sum += 5 * GetPointOrPredicted(solution_indices[k])
        .FlatDistanceTo(GetPointOrPredicted(solution_indices[k + 1]));
    return sum;
  }
};

struct Bounds {
  std::uint64_t lower, upper;
};

/**
 * The largest weighted flat length of @p legs legs through @p pts in
 * index order with the finish rule: a finish is linked when its altitude
 * is at least the start's minus @p diff, or the candidate just before it
 * (after the last turn point) met that.  Ties of the best path to a last
 * turn point with starts of different altitude give a range.
 */
Bounds
BruteForce(const std::vector<const TracePoint *> &pts, unsigned legs, int diff,
           unsigned first_finish = 0)
{
  const unsigned n = pts.size();
  const auto d = [&](unsigned a, unsigned b) -> std::int64_t {
    return 5 * pts[a]->FlatDistanceTo(*pts[b]);
  };

  std::vector<std::int64_t> best_to(n);   /* per last turn point */
  std::vector<std::set<unsigned>> starts(n);
  std::fill(best_to.begin(), best_to.end(), -1);

  for (unsigned s = 0; s < n; ++s) {
    /* stage 0 at s; legs - 1 legs to the last turn point */
    std::vector<std::int64_t> cur(n, -1);
    cur[s] = 0;
    for (unsigned k = 1; k < legs; ++k) {
      std::vector<std::int64_t> next(n, -1);
      for (unsigned i = s; i < n; ++i) {
        if (cur[i] < 0)
          continue;
        for (unsigned j = i; j < n; ++j)
          next[j] = std::max(next[j], cur[i] + d(i, j));
      }
      cur = next;
    }
    for (unsigned i = s; i < n; ++i) {
      if (cur[i] < 0)
        continue;
      if (cur[i] > best_to[i]) {
        best_to[i] = cur[i];
        starts[i] = {s};
      } else if (cur[i] == best_to[i])
        starts[i].insert(s);
    }
  }

  Bounds b{0, 0};
  for (unsigned i = 0; i < n; ++i) {
    if (best_to[i] < 0)
      continue;
    for (unsigned f = std::max(i, first_finish); f < n; ++f) {
      bool any = false, all = true;
      for (unsigned s : starts[i]) {
        const int limit = pts[s]->altitude - diff;
        const bool ok = pts[f]->altitude >= limit ||
          (f > std::max(i, first_finish) && pts[f - 1]->altitude >= limit);
        any |= ok;
        all &= ok;
      }
      const std::uint64_t v = best_to[i] + d(i, f);
      if (any)
        b.upper = std::max(b.upper, v);
      if (all)
        b.lower = std::max(b.lower, v);
    }
  }
  return b;
}

/**
 * The largest weighted flat length of @p legs legs through @p pts in
 * index order whose finish is at most @p diff below its start, or the
 * point before the finish (after the last turn point) is: every start
 * tried.
 */
std::uint64_t
ExactBruteForce(const std::vector<const TracePoint *> &pts, unsigned legs, int diff,
                double min_leg = 0)
{
  const unsigned n = pts.size();
  /* a leg shorter than the minimum is no leg, one of length 0 is */
  const auto d = [&](unsigned a, unsigned b) -> std::int64_t {
    if (min_leg > 0 && !(pts[a]->flat_location == pts[b]->flat_location) &&
        pts[a]->location.EllipsoidDistance(pts[b]->location) < min_leg)
      return -1;
    return 5 * pts[a]->FlatDistanceTo(*pts[b]);
  };

  std::int64_t best = 0;
  for (unsigned s = 0; s < n; ++s) {
    std::vector<std::int64_t> cur(n, -1);
    cur[s] = 0;
    for (unsigned k = 1; k < legs; ++k) {
      std::vector<std::int64_t> next(n, -1);
      for (unsigned i = s; i < n; ++i)
        if (cur[i] >= 0)
          for (unsigned j = i; j < n; ++j)
            if (const std::int64_t leg = d(i, j); leg >= 0)
              next[j] = std::max(next[j], cur[i] + leg);
      cur = next;
    }

    const int limit = pts[s]->altitude - diff;
    for (unsigned i = s; i < n; ++i)
      if (cur[i] >= 0)
        for (unsigned f = i; f < n; ++f)
          if (pts[f]->altitude >= limit || (f > i && pts[f - 1]->altitude >= limit))
            if (const std::int64_t leg = d(i, f); leg >= 0)
              best = std::max(best, cur[i] + leg);
  }
  return std::uint64_t(best);
}

std::vector<const TracePoint *>
Pointers(const Trace &trace)
{
  std::vector<const TracePoint *> v;
  trace.GetPoints(v);
  return v;
}

} // namespace

TEST(ContestDijkstra, ExhaustiveMatchesBruteForce)
{
  std::mt19937 rng(42);
  for (const unsigned legs : {6u, 4u, 2u}) {
    for (unsigned round = 0; round < 6; ++round) {
      const unsigned n = 30 + 6 * round;
      /* altitudes spread over 2500 m: finishes more than 1000 m low */
      const auto points = RandomFlight(rng, n, 80, 200, 2700);
      Trace trace(0, Trace::NO_MAX_TIME, 256);
      Fill(trace, points);

      /* the exact optimiser: the best valid path */
      TestDijkstra solver(trace, legs);
      ASSERT_EQ(solver.Solve(true), SolverResult::VALID);
      EXPECT_EQ(solver.FoundLength(), ExactBruteForce(Pointers(trace), legs, 1000))
        << legs << " legs, " << n << " points";
      EXPECT_EQ(solver.GetBestSolution().size(), legs + 1);

      /* the Dijkstra search: the best path through each node's best start */
      TestDijkstra search(trace, legs, 1000, true);
      ASSERT_EQ(search.Solve(true), SolverResult::VALID);
      const Bounds b = BruteForce(Pointers(trace), legs, 1000);
      EXPECT_GE(search.FoundLength(), b.lower) << legs << " legs, " << n << " points";
      EXPECT_LE(search.FoundLength(), b.upper) << legs << " legs, " << n << " points";
      EXPECT_LE(search.FoundLength(), solver.FoundLength());
    }
  }
}

TEST(ContestDijkstra, SmallStepsReachTheExhaustiveResult)
{
  std::mt19937 rng(3);
  const auto points = RandomFlight(rng, 50, 80, 200, 2700);
  Trace trace(0, Trace::NO_MAX_TIME, 256);
  Fill(trace, points);

  TestDijkstra exhaustive(trace, 6, 1000, true);
  ASSERT_EQ(exhaustive.Solve(true), SolverResult::VALID);

  TestDijkstra stepped(trace, 6, 1000, true);
  unsigned steps = 0;
  SolverResult r;
  while ((r = stepped.Solve(false)) == SolverResult::INCOMPLETE)
    ASSERT_LT(++steps, 100000u);
  EXPECT_GT(steps, 1u);
  EXPECT_EQ(r, SolverResult::VALID);
  EXPECT_EQ(stepped.FoundLength(), exhaustive.FoundLength());
  EXPECT_DOUBLE_EQ(stepped.GetBestResult().score, exhaustive.GetBestResult().score);
}

/* In flight the trace grows point by point and every step is a small
   one; the best path found must be the exact optimum of the trace so far
   (after one step without new points, when the trace stops growing), at
   any finish, not only the newest point. */
TEST(ContestDijkstra, InFlightStepsReachTheExactOptimum)
{
  struct Case {
    unsigned legs;
    int alt_min, alt_max;
  };
  for (const Case c : {Case{4, 1000, 1000}, Case{4, 200, 2700}, Case{6, 200, 2700},
                       Case{2, 500, 2000}}) {
    std::mt19937 rng(11 + c.legs + c.alt_min);
    const auto points = RandomFlight(rng, 120, 80, c.alt_min, c.alt_max);

    Trace trace(0, Trace::NO_MAX_TIME, 256);
    trace.Clear();
    TestDijkstra solver(trace, c.legs);
    solver.SetIncremental(true);

    std::uint64_t last = 0;
    for (unsigned i = 0; i < points.size(); ++i) {
      trace.Append(points[i]);
      solver.Solve(false);
      /* the shown result never shrinks */
      const std::uint64_t found = solver.GetBestResult().score > 0 ? solver.FoundLength() : 0;
      EXPECT_GE(found + 1, last);
      last = std::max(last, found);

      if (i == 60 || i + 1 == points.size()) {
        solver.Solve(false);
        const std::uint64_t exact = ExactBruteForce(Pointers(trace), c.legs, 1000);
        EXPECT_EQ(solver.FoundLength(), exact) << c.legs << " legs, " << i + 1 << " points";
      }
    }

    TestDijkstra fresh(trace, c.legs);
    ASSERT_EQ(fresh.Solve(true), SolverResult::VALID);
    EXPECT_DOUBLE_EQ(solver.GetBestResult().score, fresh.GetBestResult().score);
  }
}

/* A minimum leg of 20 km: a flight in a box of 30 km, and one that
   circles in a box of 10 km with one excursion 25 km away, whose best
   path holds legs of length 0 (points that repeat a place).  After the
   flight and through the in-flight steps the path is the best over
   every choice of points. */
TEST(ContestDijkstra, MinimumLegMatchesBruteForce)
{
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> local(0, 10);
  for (const bool excursion : {false, true}) {
    for (const unsigned legs : {5u, 6u, 2u}) {
      auto points = RandomFlight(rng, 70, 30, 200, 2700);
      if (excursion)
        for (unsigned i = 0; i < points.size(); ++i) {
          const bool away = i >= 30 && i < 35;
          points[i] = MakeKmPoint(local(rng) / (away ? 5 : 1) + (away ? 35 : 0),
                                  local(rng) / (away ? 5 : 1), points[i].time,
                                  points[i].altitude);
        }
      for (unsigned i = 10; i < points.size(); i += 9)
        points[i].location = points[i - 3].location;

      Trace trace(0, Trace::NO_MAX_TIME, 256);
      trace.Clear();
      TestDijkstra in_flight(trace, legs, 1000, false, 20000);
      in_flight.SetIncremental(true);
      for (const auto &p : points) {
        trace.Append(p);
        in_flight.Solve(false);
      }
      in_flight.Solve(false);

      const std::uint64_t exact = ExactBruteForce(Pointers(trace), legs, 1000, 20000);
      ASSERT_GT(exact, 0u);
      TestDijkstra after(trace, legs, 1000, false, 20000);
      ASSERT_EQ(after.Solve(true), SolverResult::VALID);
      EXPECT_EQ(after.FoundLength(), exact) << legs << " legs " << excursion;
      EXPECT_EQ(in_flight.FoundLength(), exact) << legs << " legs " << excursion;

      /* every leg of the path keeps the minimum or has length 0 */
      const auto &path = after.GetBestSolution();
      for (unsigned k = 0; k + 1 < path.size(); ++k) {
        const double leg = path[k].location.EllipsoidDistance(path[k + 1].location);
        EXPECT_TRUE(leg >= 20000 || leg < 160) << k << ": " << leg;
      }
    }
  }
}

TEST(ContestDijkstra, AsManyPointsAsStages)
{
  Trace trace(0, Trace::NO_MAX_TIME, 64);
  std::vector<TracePoint> points;
  for (unsigned i = 0; i < 7; ++i)
    points.push_back(MakeKmPoint(i * 10, (i % 2) * 10, 1000 + 600 * i));
  Fill(trace, points);

  TestDijkstra solver(trace, 6);
  ASSERT_EQ(solver.Solve(true), SolverResult::VALID);
  for (unsigned i = 0; i < 7; ++i)
    EXPECT_EQ(solver.GetSolutionIndices()[i], i);

  /* one point fewer: no path, the loaded copy is dropped */
  Trace short_trace(0, Trace::NO_MAX_TIME, 64);
  Fill(short_trace, {points.begin(), points.begin() + 6});
  TestDijkstra short_solver(short_trace, 6);
  EXPECT_EQ(short_solver.Solve(true), SolverResult::FAILED);
  EXPECT_EQ(short_solver.GetPointCount(), 0u);
}

TEST(ContestDijkstra, PredictedPointAsFinish)
{
  Trace trace(0, Trace::NO_MAX_TIME, 64);
  std::vector<TracePoint> points;
  for (unsigned i = 0; i < 10; ++i)
    points.push_back(MakeKmPoint(i * 2, 0, 1000 + 60 * i));
  Fill(trace, points);

  TestDijkstra solver(trace, 2);
  solver.SetPredicted(MakeKmPoint(-30, 0, 5000));
  ASSERT_EQ(solver.Solve(true), SolverResult::VALID);

  const auto &path = solver.GetBestSolution();
  ASSERT_EQ(path.size(), 3u);
  /* out to the far end and back to the predicted point */
  EXPECT_EQ(solver.GetSolutionIndices()[2], ContestDijkstra::PREDICTED_INDEX);
  EXPECT_EQ(path[2].time, 5000u);
  EXPECT_NEAR(solver.GetBestResult().distance, 18000 + 48000, 300);

  /* with no time it adds no finish */
  TestDijkstra plain(trace, 2);
  plain.SetPredicted(TracePoint::None());
  ASSERT_EQ(plain.Solve(true), SolverResult::VALID);
  EXPECT_NE(plain.GetSolutionIndices()[2], ContestDijkstra::PREDICTED_INDEX);
}

/* A solver that reads the path of one leg less from a longer solver's
   programme: through the in-flight steps (the longer one first, as the
   scorer runs them) and after the flight it finds the best over every
   choice of points, with a minimum leg and with starts high above the
   finishes (a flight that stays high for its first quarter, then 1300 m
   lower: the longest paths break the finish height rule). */
TEST(ContestDijkstra, OneLegLessFromTheLongerProgramme)
{
  struct Case {
    unsigned legs;
    int alt_min, alt_max;
    double km, min_leg;
    bool descending;
  };
  for (const Case c : {Case{5, 200, 2700, 30, 20000, false},
                       Case{5, 0, 0, 30, 20000, true},
                       Case{4, 200, 2700, 80, 0, false}, Case{4, 0, 0, 80, 0, true},
                       Case{2, 500, 2000, 80, 0, false}}) {
    std::mt19937 rng(21 + c.legs);
    auto points = RandomFlight(rng, 90, c.km, c.alt_min, c.alt_max);
    if (c.descending)
      for (unsigned i = 0; i < points.size(); ++i)
        points[i].altitude = i < points.size() / 4 ? 2700 : 1400;

    Trace trace(0, Trace::NO_MAX_TIME, 256);
    trace.Clear();
    TestDijkstra longer(trace, c.legs + 1, 1000, false, c.min_leg);
    TestDijkstra shorter(trace, c.legs, 1000, false, c.min_leg);
    shorter.ShareProgramme(longer);
    for (TestDijkstra *s : {&longer, &shorter})
      s->SetIncremental(true);

    for (const auto &p : points) {
      trace.Append(p);
      longer.Solve(false);
      shorter.Solve(false);
    }
    longer.Solve(false);
    shorter.Solve(false);

    const std::uint64_t exact =
      ExactBruteForce(Pointers(trace), c.legs, 1000, c.min_leg);
    ASSERT_GT(exact, 0u);
    EXPECT_EQ(shorter.FoundLength(), exact) << c.legs << " legs in flight "
                                            << c.descending;

    TestDijkstra after_longer(trace, c.legs + 1, 1000, false, c.min_leg);
    TestDijkstra after(trace, c.legs, 1000, false, c.min_leg);
    after.ShareProgramme(after_longer);
    after_longer.Solve(true);
    ASSERT_EQ(after.Solve(true), SolverResult::VALID);
    EXPECT_EQ(after.FoundLength(), exact) << c.legs << " legs after the flight "
                                          << c.descending;
    EXPECT_EQ(after_longer.FoundLength(),
              ExactBruteForce(Pointers(trace), c.legs + 1, 1000, c.min_leg));
  }
}
