#include "Contest/TriangleContest.hpp"
#include "ContestFixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>

namespace {

class TestTriangle : public TriangleContest {
public:
  TestTriangle(const Trace &trace, bool open)
    :TriangleContest(trace, open, 1000) {}

  /** The key of the leaf a, b, c: min(4 × shortest, perimeter), flat. */
  static unsigned Key(const TracePoint &a, const TracePoint &b, const TracePoint &c) {
    const unsigned d1 = a.FlatDistanceTo(b), d2 = b.FlatDistanceTo(c),
      d3 = c.FlatDistanceTo(a);
    return std::min(4 * std::min({d1, d2, d3}), d1 + d2 + d3);
  }

  /** The key of the stored triangle. */
  unsigned FoundKey() const {
    std::vector<const TracePoint *> tp;
    for (unsigned k = 1; k <= 3; ++k)
      for (unsigned i = 0; i < n_points; ++i)
        if (GetPoint(i).time == path[k].time)
          tp.push_back(&GetPoint(i));
    return tp.size() == 3 ? Key(*tp[0], *tp[1], *tp[2]) : 0;
  }

  /**
   * The best key over every triple; in closed mode only triples that a
   * pair of points within 1000 m of each other (3 or more apart) encloses.
   */
  unsigned BruteForce(bool closed) const {
    const unsigned n = n_points;
    std::vector<int> max_end(n, -1);
    if (closed) {
      const double r = trace.GetProjection().ProjectRange(GeoPoint::Invalid(), 1000);
      for (unsigned a = 0; a < n; ++a)
        for (unsigned b = a + 3; b < n; ++b) {
          const TracePoint &p = GetPoint(a), &q = GetPoint(b);
          const double d2 = double(p.flat_location.DistanceSquared(q.flat_location));
          if (d2 <= r * r && (d2 <= r * r / 2 || p.location.Distance(q.location) <= 1000))
            for (unsigned i = a; i < n; ++i)
              max_end[i] = std::max(max_end[i], int(b));
        }
    }

    unsigned best = 0;
    for (unsigned i = 0; i < n; ++i)
      for (unsigned j = i + 1; j < n; ++j)
        for (unsigned k = j + 1; k < n; ++k) {
          if (closed && int(k) > max_end[i])
            break;
          const TracePoint &a = GetPoint(i), &b = GetPoint(j), &c = GetPoint(k);
          const unsigned key = Key(a, b, c);
          if (key > best && IsFAITriangle(a, b, c))
            best = key;
        }
    return best;
  }
};

/** A wandering flight that comes back near its start now and then. */
std::vector<TracePoint>
Wander(std::mt19937 &rng, unsigned n)
{
  std::uniform_real_distribution<double> step(-12, 12);
  std::vector<TracePoint> v;
  double x = 0, y = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (i > 0 && i % 40 == 0) {
      /* back home */
      x = step(rng) / 50;
      y = step(rng) / 50;
    } else if (i > 0) {
      x += step(rng);
      y += step(rng);
    }
    v.push_back(MakeKmPoint(x, y, 36000 + 600 * i));
  }
  return v;
}

} // namespace

TEST(TriangleContest, BranchAndBoundMatchesBruteForce)
{
  std::mt19937 rng(5);
  for (const bool open : {true, false}) {
    for (const unsigned n : {40u, 120u, 160u}) {
      Trace trace(0, Trace::NO_MAX_TIME, 256);
      Fill(trace, Wander(rng, n));

      TestTriangle solver(trace, open);
      const SolverResult r = solver.Solve(true);
      const unsigned expected = solver.BruteForce(!open);
      /* the flight comes home every 40 points */
      EXPECT_EQ(expected > 0, open || n > 40) << n;
      if (expected == 0) {
        EXPECT_EQ(r, SolverResult::FAILED);
        continue;
      }
      EXPECT_EQ(r, SolverResult::VALID) << n;
      EXPECT_EQ(solver.FoundKey(), expected) << (open ? "open " : "closed ") << n;
    }
  }
}

TEST(TriangleContest, Shapes)
{
  struct Case {
    const char *name;
    double ax, ay, bx, by, cx, cy;
    bool fai;
  };
  /* sides from the lengths: a = (0,0), b = (c, 0), third by the cosine rule */
  const auto make = [](const char *name, double l1, double l2, double l3, bool fai) {
    /* legs a-b = l1, b-c = l2, c-a = l3 */
    const double x = (l1 * l1 + l3 * l3 - l2 * l2) / (2 * l1);
    const double y = std::sqrt(std::max(0., l3 * l3 - x * x));
    return Case{name, 0, 0, l1, 0, x, y, fai};
  };
  const Case cases[] = {
    {"collinear", 0, 0, 50, 0, 100, 0, false},
    make("3 x 100 km", 100, 100, 100, true),
    make("100/100/50 km", 100, 100, 50, false),
    make("600 km at 26 %/44 %", 0.26 * 600, 0.44 * 600, 0.30 * 600, true),
    make("600 km at 26 %/46 %", 0.26 * 600, 0.46 * 600, 0.28 * 600, false),
  };

  for (const auto &c : cases) {
    Trace tr(0, Trace::NO_MAX_TIME, 16);
    tr.Append(MakeKmPoint(c.ax, c.ay, 1000));
    tr.Append(MakeKmPoint(c.bx, c.by, 2000));
    tr.Append(MakeKmPoint(c.cx, c.cy, 3000));
    TestTriangle solver(tr, true);
    std::vector<const TracePoint *> v;
    tr.GetPoints(v);
    EXPECT_EQ(solver.IsFAITriangle(*v[0], *v[1], *v[2]), c.fai) << c.name;
  }
}

TEST(TriangleContest, ClosedModeNeedsAReturn)
{
  std::vector<TracePoint> points;
  /* a 3 × 100 km triangle that ends 20 km short of its start */
  for (unsigned i = 0; i <= 30; ++i) {
    const double f = i / 10.0;
    double x, y;
    if (f <= 1) { x = 100 * f; y = 0; }
    else if (f <= 2) { x = 100 - 50 * (f - 1); y = 86.6 * (f - 1); }
    else { x = 50 - 40 * (f - 2); y = 86.6 - 69.3 * (f - 2); }
    points.push_back(MakeKmPoint(x, y, 36000 + 300 * i));
  }

  Trace trace(0, Trace::NO_MAX_TIME, 256);
  Fill(trace, points);

  TestTriangle closed(trace, false);
  EXPECT_EQ(closed.Solve(true), SolverResult::FAILED);
  EXPECT_TRUE(closed.GetClosedRanges().empty());
  EXPECT_EQ(closed.GetBestResult().score, 0);

  /* open mode scores it */
  TestTriangle open(trace, true);
  EXPECT_EQ(open.Solve(true), SolverResult::VALID);
  EXPECT_GT(open.GetBestResult().distance, 250000);

  /* the flight comes home: closed mode finds it too */
  points.push_back(MakeKmPoint(0.2, 0.1, 36000 + 300 * 31));
  Fill(trace, points);
  TestTriangle home(trace, false);
  EXPECT_EQ(home.Solve(true), SolverResult::VALID);
  EXPECT_NEAR(home.GetBestResult().distance, 300000, 8000);
  EXPECT_EQ(home.GetBestSolution()[0].time, 36000u);
  EXPECT_EQ(home.GetBestSolution()[4].time, 36000u + 300 * 31);
}

TEST(TriangleContest, TooFewPoints)
{
  Trace trace(0, Trace::NO_MAX_TIME, 16);
  Fill(trace, {MakeKmPoint(0, 0, 1000), MakeKmPoint(50, 0, 2000)});
  TestTriangle solver(trace, true);
  EXPECT_EQ(solver.Solve(true), SolverResult::FAILED);
  EXPECT_EQ(solver.GetPointCount(), 0u);
}

TEST(TriangleContest, InFlightStepsOverAThinningTraceEndAtTheBruteForce)
{
  std::mt19937 rng(21);
  const auto points = Wander(rng, 300);

  Trace trace(0, Trace::NO_MAX_TIME, 64);
  trace.Clear();
  TestTriangle solver(trace, true);
  solver.SetIncremental(true);

  unsigned modify = trace.GetModifySerial(), thinned = 0;
  for (const auto &p : points) {
    trace.Append(p);
    if (trace.GetModifySerial() != modify) {
      ++thinned;
      modify = trace.GetModifySerial();
    }
    solver.Solve(false);
    /* whatever is stored lies in the trace as it is now or was */
    EXPECT_LE(solver.GetBestSolution().size(), 5u);
  }
  EXPECT_GT(thinned, 3u);

  solver.Solve(true);
  EXPECT_EQ(solver.FoundKey(), solver.BruteForce(false));
}

namespace {

/* A full and a thinned trace, both empty, and a solver in flight over
   them, refining on the full one. */
struct InFlightTraces {
  Trace full, thinned;
  TestTriangle solver;

  InFlightTraces(unsigned full_size, unsigned thinned_size)
    :full(0, Trace::NO_MAX_TIME, full_size),
     thinned(0, Trace::NO_MAX_TIME, thinned_size),
     solver(thinned, true) {
    full.Clear();
    thinned.Clear();
    solver.SetIncremental(true);
    solver.SetRefineTrace(&full);
  }
};

} // namespace

/* In flight over a full trace that thins as well: every step's triangle
   is a valid one of the flight, never shorter than the one before, and
   after the steps without new points that follow it is at least the best
   over the full trace as it is then, at most the best over every point
   flown. */
TEST(TriangleContest, InFlightStepsOverAThinningFullTrace)
{
  std::mt19937 rng(23);
  const auto points = Wander(rng, 400);

  InFlightTraces traces(160, 48);
  Trace &full = traces.full, &thinned = traces.thinned;
  TestTriangle &solver = traces.solver;

  const FlatProjection &projection = thinned.GetProjection();
  const auto perimeter = [&](const ContestTraceVector &path) {
    const FlatGeoPoint a = projection.ProjectInteger(path[1].location),
      b = projection.ProjectInteger(path[2].location),
      c = projection.ProjectInteger(path[3].location);
    return unsigned(a.Distance(b) + b.Distance(c) + c.Distance(a));
  };

  unsigned modify = full.GetModifySerial(), full_thinned = 0, last = 0;
  for (const auto &p : points) {
    full.Append(p);
    thinned.Append(p);
    if (full.GetModifySerial() != modify) {
      ++full_thinned;
      modify = full.GetModifySerial();
    }
    solver.Solve(false);
    const auto &path = solver.GetBestSolution();
    if (solver.GetBestResult().score > 0) {
      ASSERT_EQ(path.size(), 5u);
      EXPECT_GE(perimeter(path), last);
      last = perimeter(path);
    }
  }
  EXPECT_GT(full_thinned, 3u);
  /* landed: the steps go on without new points */
  for (unsigned k = 0; k < TriangleContest::STILL_STEPS; ++k)
    solver.Solve(false);

  const auto best_over = [&](const std::vector<TracePoint> &pts) {
    unsigned best = 0;
    for (unsigned i = 0; i < pts.size(); ++i)
      for (unsigned j = i + 1; j < pts.size(); ++j)
        for (unsigned k = j + 1; k < pts.size(); ++k) {
          TracePoint a = pts[i], b = pts[j], c = pts[k];
          for (TracePoint *t : {&a, &b, &c})
            t->flat_location = projection.ProjectInteger(t->location);
          const unsigned key = a.FlatDistanceTo(b) + b.FlatDistanceTo(c) +
            c.FlatDistanceTo(a);
          if (key > best && solver.IsFAITriangle(a, b, c))
            best = key;
        }
    return best;
  };
  std::vector<TracePoint> remaining;
  for (const TracePoint &p : full)
    remaining.push_back(p);

  const auto &path = solver.GetBestSolution();
  ASSERT_EQ(path.size(), 5u);
  std::array<TracePoint, 3> tp;
  for (unsigned k = 0; k < 3; ++k) {
    tp[k] = TracePoint::None();
    tp[k].location = path[k + 1].location;
    tp[k].flat_location = projection.ProjectInteger(tp[k].location);
  }
  EXPECT_TRUE(solver.IsFAITriangle(tp[0], tp[1], tp[2]));
  EXPECT_GE(perimeter(path), best_over(remaining));
  EXPECT_LE(perimeter(path), best_over(points));
}

/* A 300 km triangle flown in 30-s fixes: in flight the search of all new
   points runs only after a share of the flight, yet once a triangle is
   shown it follows the second and third legs within a minute (the
   turn points flown then, the newest point of a minute ago), and the
   steps without new points end at the exhaustive solve. */
TEST(TriangleContest, InFlightTriangleFollowsTheFlightWithinAMinute)
{
  std::vector<TracePoint> points;
  std::uint32_t time = 36000;
  const auto leg = [&](double x0, double y0, double x1, double y1) {
    for (unsigned i = 0; i < 120; ++i) {
      const double f = i / 120.;
      points.push_back(MakeKmPoint(x0 + f * (x1 - x0), y0 + f * (y1 - y0), time));
      time += 30;
    }
  };
  leg(0, 0, 100, 0);
  leg(100, 0, 50, 86.6);
  leg(50, 86.6, 0, 0);

  InFlightTraces traces(1024, 64);
  Trace &full = traces.full, &thinned = traces.thinned;
  TestTriangle &solver = traces.solver;

  const FlatProjection &projection = thinned.GetProjection();
  const auto flat = [&](const GeoPoint &location) {
    TracePoint p = TracePoint::None();
    p.location = location;
    p.flat_location = projection.ProjectInteger(location);
    return p;
  };
  const auto perimeter = [](const TracePoint &a, const TracePoint &b, const TracePoint &c) {
    return a.FlatDistanceTo(b) + b.FlatDistanceTo(c) + c.FlatDistanceTo(a);
  };

  unsigned followed = 0;
  for (unsigned i = 0; i < points.size(); ++i) {
    full.Append(points[i]);
    thinned.Append(points[i]);
    solver.Solve(false);
    const auto &path = solver.GetBestSolution();
    if (i < 122 || solver.GetBestResult().score <= 0)
      continue;

    ASSERT_EQ(path.size(), 5u);
    const TracePoint a = flat(points[0].location), b = flat(points[120].location),
      c = flat(points[std::min(i - 2, 239u)].location);
    if (!solver.IsFAITriangle(a, b, c))
      continue;
    EXPECT_GE(perimeter(flat(path[1].location), flat(path[2].location),
                        flat(path[3].location)), perimeter(a, b, c)) << "fix " << i;
    ++followed;
  }
  /* part of the second leg and all of the third */
  EXPECT_GT(followed, 120u);

  for (unsigned k = 0; k < TriangleContest::STILL_STEPS; ++k)
    solver.Solve(false);
  const double shown = solver.GetBestResult().distance;
  TestTriangle fresh(thinned, true);
  fresh.SetRefineTrace(&full);
  ASSERT_EQ(fresh.Solve(true), SolverResult::VALID);
  EXPECT_NEAR(shown, fresh.GetBestResult().distance, 1);
  EXPECT_GT(shown, 290000);
}

/* The thinnest triangles the shape rule accepts, flown leg by leg: the
   search over the full points prunes thin candidates, and must keep
   these, in flight and after it. */
TEST(TriangleContest, ThinnestAcceptedTrianglesAreFound)
{
  struct Case {
    const char *name;
    double ab, bc, ca;
  };
  const Case cases[] = {
    {"28 % rule, two legs on the limit", 84.3, 84.3, 131.4},
    {"large rule, 25 % and 45 %", 175.5, 210, 314.5},
  };

  for (const Case &t : cases) {
    SCOPED_TRACE(t.name);
    const double cx = (t.ab * t.ab + t.ca * t.ca - t.bc * t.bc) / (2 * t.ab);
    const double cy = std::sqrt(t.ca * t.ca - cx * cx);
    std::vector<TracePoint> points;
    std::uint32_t time = 36000;
    const auto leg = [&](double x0, double y0, double x1, double y1) {
      const unsigned n = unsigned(std::hypot(x1 - x0, y1 - y0) / 2);
      for (unsigned i = 0; i < n; ++i) {
        const double f = double(i) / n;
        points.push_back(MakeKmPoint(x0 + f * (x1 - x0), y0 + f * (y1 - y0), time));
        time += 60;
      }
    };
    leg(0, 0, t.ab, 0);
    leg(t.ab, 0, cx, cy);
    leg(cx, cy, 0, 0);
    points.push_back(MakeKmPoint(0, 0, time));
    const std::size_t b = std::size_t(t.ab / 2), c = b + std::size_t(std::hypot(cx - t.ab, cy) / 2);

    InFlightTraces traces(1024, 64);
    Trace &full = traces.full, &thinned = traces.thinned;
    TestTriangle &in_flight = traces.solver;
    for (const auto &p : points) {
      full.Append(p);
      thinned.Append(p);
      in_flight.Solve(false);
    }
    in_flight.Solve(false);

    const FlatProjection &projection = thinned.GetProjection();
    const auto flat = [&](const GeoPoint &location) {
      TracePoint p = TracePoint::None();
      p.location = location;
      p.flat_location = projection.ProjectInteger(location);
      return p;
    };
    const TracePoint pa = flat(points[0].location), pb = flat(points[b].location),
      pc = flat(points[c].location);
    ASSERT_TRUE(in_flight.IsFAITriangle(pa, pb, pc));
    const unsigned designed = pa.FlatDistanceTo(pb) + pb.FlatDistanceTo(pc) +
      pc.FlatDistanceTo(pa);

    TestTriangle after(thinned, true);
    after.SetRefineTrace(&full);
    ASSERT_EQ(after.Solve(true), SolverResult::VALID);
    for (const TestTriangle *solver : {&in_flight, &after}) {
      const auto &path = solver->GetBestSolution();
      ASSERT_EQ(path.size(), 5u);
      const TracePoint a = flat(path[1].location), b = flat(path[2].location),
        c = flat(path[3].location);
      EXPECT_GE(a.FlatDistanceTo(b) + b.FlatDistanceTo(c) + c.FlatDistanceTo(a),
                designed);
    }
  }
}

/* The largest FAI triangle has its third turn point on a straight leg,
   exactly where the shape limit of 28 % is reached; thinning keeps only
   the leg's ends and a kink before it.  The thinned search finds the
   triangle through the kink, the full-resolution points then place the
   turn point on the limit: the triangle equals the best over every
   choice of the full points. */
TEST(TriangleContest, RefinedOnTheFullTraceUpToTheShapeLimit)
{
  std::vector<TracePoint> points;
  std::uint32_t time = 36000;
  const auto leg = [&](double x0, double y0, double x1, double y1, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      const double f = double(i) / n;
      points.push_back(MakeKmPoint(x0 + f * (x1 - x0), y0 + f * (y1 - y0), time));
      time += 10;
    }
  };
  leg(0, 0, 36, 0, 90);
  leg(36, 0, 18, 30, 90);
  leg(18, 30, 18, 60, 150);
  points.push_back(MakeKmPoint(18, 60, time));

  Trace full(0, Trace::NO_MAX_TIME, 1024), thinned(0, Trace::NO_MAX_TIME, 16);
  Fill(full, points);
  Fill(thinned, points);
  ASSERT_EQ(full.size(), points.size());
  ASSERT_LT(thinned.size(), 17u);

  std::vector<const TracePoint *> all;
  full.GetPoints(all);
  TestTriangle plain(thinned, true);
  unsigned best = 0;
  for (unsigned i = 0; i < all.size(); ++i)
    for (unsigned j = i + 1; j < all.size(); ++j)
      for (unsigned k = j + 1; k < all.size(); ++k) {
        const unsigned key = TestTriangle::Key(*all[i], *all[j], *all[k]);
        if (key > best && plain.IsFAITriangle(*all[i], *all[j], *all[k]))
          best = key;
      }

  ASSERT_EQ(plain.Solve(true), SolverResult::VALID);
  const double thinned_distance = plain.GetBestResult().distance;

  TestTriangle refined(thinned, true);
  refined.SetRefineTrace(&full);
  ASSERT_EQ(refined.Solve(true), SolverResult::VALID);
  const auto &path = refined.GetBestSolution();
  ASSERT_EQ(path.size(), 5u);

  const FlatProjection &projection = full.GetProjection();
  const auto flat = [&](unsigned a, unsigned b) {
    return unsigned(projection.ProjectInteger(path[a].location)
                    .Distance(projection.ProjectInteger(path[b].location)));
  };
  EXPECT_EQ(flat(1, 2) + flat(2, 3) + flat(3, 1), best);
  EXPECT_GT(refined.GetBestResult().distance, thinned_distance + 5000);

  /* on the limit: the shortest leg is 28 % of the perimeter, a point
     (0.2 km) further would break it */
  const double a = path[1].location.EllipsoidDistance(path[2].location),
    b = path[2].location.EllipsoidDistance(path[3].location),
    c = path[3].location.EllipsoidDistance(path[1].location);
  const double share = std::min({a, b, c}) / (a + b + c);
  EXPECT_GE(share, 0.28);
  EXPECT_LT(share, 0.2815);
}

/* The largest FAI triangle has a turn point in the middle of a straight
   leg, exactly where the shape limit of 28 % is reached; thinning keeps
   only the corners of the flight, and over them the best valid triangle
   is another one, whose full-resolution neighbourhood holds nothing as
   long.  The search over the full points finds the one on the limit, in
   a step in flight and after the flight: it equals the best over every
   choice of the full points. */
TEST(TriangleContest, ExhaustiveSolveFindsTheTriangleOnTheShapeLimitBetweenThinnedPoints)
{
  const std::pair<double, double> corners[] = {
    {0, 0}, {40, 0}, {20, 30}, {20, 60}, {-17.9, 57.8}, {38.7, 10.4}, {14.6, 26.0},
    {-17.9, 57.8},
  };
  std::vector<TracePoint> points;
  std::uint32_t time = 36000;
  for (unsigned c = 0; c + 1 < std::size(corners); ++c) {
    const auto [x0, y0] = corners[c];
    const auto [x1, y1] = corners[c + 1];
    const unsigned n = unsigned(std::hypot(x1 - x0, y1 - y0));
    for (unsigned i = 0; i < n; ++i) {
      const double f = double(i) / n;
      points.push_back(MakeKmPoint(x0 + f * (x1 - x0), y0 + f * (y1 - y0), time));
      time += 20;
    }
  }
  points.push_back(MakeKmPoint(corners[7].first, corners[7].second, time));

  Trace full(0, Trace::NO_MAX_TIME, 1024), thinned(0, Trace::NO_MAX_TIME, 12);
  Fill(full, points);
  Fill(thinned, points);
  ASSERT_EQ(full.size(), points.size());
  ASSERT_LE(thinned.size(), 12u);

  std::vector<const TracePoint *> all;
  full.GetPoints(all);
  TestTriangle plain(thinned, true);
  unsigned best = 0;
  std::array<unsigned, 3> best_at{};
  for (unsigned i = 0; i < all.size(); ++i)
    for (unsigned j = i + 1; j < all.size(); ++j)
      for (unsigned k = j + 1; k < all.size(); ++k) {
        const unsigned key = TestTriangle::Key(*all[i], *all[j], *all[k]);
        if (key > best && plain.IsFAITriangle(*all[i], *all[j], *all[k])) {
          best = key;
          best_at = {i, j, k};
        }
      }

  /* the optimum is on the limit, a turn point between thinned points */
  const GeoPoint &a = all[best_at[0]]->location, &b = all[best_at[1]]->location,
    &c = all[best_at[2]]->location;
  const double legs[] = {a.EllipsoidDistance(b), b.EllipsoidDistance(c),
                         c.EllipsoidDistance(a)};
  EXPECT_NEAR(*std::min_element(std::begin(legs), std::end(legs)) /
              (legs[0] + legs[1] + legs[2]), 0.28, 0.004);
  std::vector<const TracePoint *> kept;
  thinned.GetPoints(kept);
  const bool between = std::any_of(best_at.begin(), best_at.end(), [&](unsigned i) {
    return std::none_of(kept.begin(), kept.end(), [&](const TracePoint *p) {
      return p->time == all[i]->time;
    });
  });
  EXPECT_TRUE(between);

  ASSERT_EQ(plain.Solve(true), SolverResult::VALID);
  EXPECT_LT(plain.GetBestResult().distance, 130000);

  /* in flight (one step) and after it the full points are searched */
  TestTriangle in_flight(thinned, true);
  in_flight.SetRefineTrace(&full);
  in_flight.Solve(false);
  TestTriangle refined(thinned, true);
  refined.SetRefineTrace(&full);
  ASSERT_EQ(refined.Solve(true), SolverResult::VALID);

  for (const TestTriangle *solver : {&in_flight, &refined}) {
    const auto &path = solver->GetBestSolution();
    ASSERT_EQ(path.size(), 5u);
    const FlatProjection &projection = full.GetProjection();
    const auto flat = [&](unsigned p, unsigned q) {
      return unsigned(projection.ProjectInteger(path[p].location)
                      .Distance(projection.ProjectInteger(path[q].location)));
    };
    EXPECT_EQ(flat(1, 2) + flat(2, 3) + flat(3, 1), best);
    EXPECT_GT(solver->GetBestResult().distance, 145000);
    EXPECT_EQ(path[0].time, points.front().time);
    EXPECT_EQ(path[4].time, points.back().time);
  }
}

/* A search stopped at its step limit reports the best valid triangle it
   found so far, never none. */
TEST(TriangleContest, StepLimitKeepsTheBestFoundSoFar)
{
  std::mt19937 rng(9);
  const auto points = Wander(rng, 400);
  Trace full(0, Trace::NO_MAX_TIME, 1024), thinned(0, Trace::NO_MAX_TIME, 64);
  Fill(full, points);
  Fill(thinned, points);

  class Limited : public TestTriangle {
  public:
    using TestTriangle::TestTriangle;
    void SetLimit(unsigned steps) { fine_limit = steps; }
  };

  TestTriangle plain(thinned, true);
  ASSERT_EQ(plain.Solve(true), SolverResult::VALID);
  const double thinned_distance = plain.GetBestResult().distance;

  double previous = 0;
  for (const unsigned limit : {0u, 1u, 50u, 1000u, 3000000u}) {
    Limited solver(thinned, true);
    solver.SetRefineTrace(&full);
    solver.SetLimit(limit);
    ASSERT_EQ(solver.Solve(true), SolverResult::VALID) << limit;
    const double d = solver.GetBestResult().distance;
    EXPECT_GE(d, thinned_distance - 1) << limit;
    EXPECT_GE(d, previous - 1) << limit;
    previous = d;
  }
}
