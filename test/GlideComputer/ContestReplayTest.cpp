#include "support/ReplayHarness.hpp"
#include "Contest/ContestScorer.hpp"
#include "Contest/Rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

/** The flat length of @p path's legs (from @p first on) in @p projection. */
std::uint64_t
FlatLength(const ContestTraceVector &path, const FlatProjection &projection,
           unsigned first = 0, unsigned last = ~0u)
{
  std::uint64_t sum = 0;
  last = std::min(last, path.size() - 1);
  for (unsigned k = first; k < last; ++k)
    sum += projection.ProjectInteger(path[k].location)
      .Distance(projection.ProjectInteger(path[k + 1].location));
  return sum;
}

/**
 * The largest flat length of @p legs legs through @p pts in time order
 * whose finish is at most @p diff below its start (or the point before
 * the finish, after the last turn point, is): every start tried.
 */
std::uint64_t
BruteFreeDistance(const std::vector<const TracePoint *> &pts, unsigned legs, int diff)
{
  const unsigned n = pts.size();
  std::vector<std::uint32_t> d(std::size_t(n) * n);
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = i; j < n; ++j)
      d[std::size_t(i) * n + j] = pts[i]->FlatDistanceTo(*pts[j]);

  std::int64_t best = 0;
  std::vector<std::int64_t> cur(n), next(n);
  for (unsigned s = 0; s < n; ++s) {
    std::fill(cur.begin(), cur.end(), -1);
    cur[s] = 0;
    for (unsigned k = 1; k < legs; ++k) {
      std::fill(next.begin(), next.end(), -1);
      for (unsigned i = s; i < n; ++i)
        if (cur[i] >= 0)
          for (unsigned j = i; j < n; ++j)
            next[j] = std::max(next[j], cur[i] + d[std::size_t(i) * n + j]);
      std::swap(cur, next);
    }

    const int limit = pts[s]->altitude - diff;
    for (unsigned i = s; i < n; ++i)
      if (cur[i] >= 0)
        for (unsigned f = i; f < n; ++f)
          if (pts[f]->altitude >= limit || (f > i && pts[f - 1]->altitude >= limit))
            best = std::max(best, cur[i] + std::int64_t(d[std::size_t(i) * n + f]));
  }
  return std::uint64_t(best);
}

/** The largest flat perimeter of an FAI triangle through @p pts in time order. */
std::uint64_t
BruteTriangle(const std::vector<const TracePoint *> &pts, const TriangleContest &rule)
{
  const unsigned n = pts.size();
  std::uint64_t best = 0;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = i + 1; j < n; ++j) {
      const std::uint64_t ij = pts[i]->FlatDistanceTo(*pts[j]);
      for (unsigned k = j + 1; k < n; ++k) {
        const std::uint64_t p = ij + pts[j]->FlatDistanceTo(*pts[k]) +
          pts[k]->FlatDistanceTo(*pts[i]);
        if (p > best && rule.IsFAITriangle(*pts[i], *pts[j], *pts[k]))
          best = p;
      }
    }
  return best;
}

GeoPoint
DegreesMinutes(int lat_deg, double lat_min, int lon_deg, double lon_min)
{
  return GeoPoint(Angle::Degrees(lon_deg + lon_min / 60),
                  Angle::Degrees(lat_deg + lat_min / 60));
}

} // namespace

/* A declared triangle flown in 10.9 h: the traces are recorded through
   the flight and the contest is solved exhaustively at the replay's end
   (solving at every fix under the sanitizers would take minutes). */
TEST(ContestReplay, FAITrianglePassesTheDeclaredTurnPoints)
{
  const std::string path = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";

  ComputerSettings settings;
  settings.contest.enable = false;
  settings.contest.predict = true;   /* records the contest traces */
  settings.contest.contest = std::uint8_t(Contest::OLC_FAI);
  ReplayRig rig(settings);

  IgcReplaySource source(path);
  NMEAInfo record;
  while (source.Next(record))
    rig.Feed(record);

  const TraceRecorder &recorder = rig.computer.GetTraceRecorder();
  EXPECT_GT(recorder.GetFullTrace().size(), 4000u);
  EXPECT_LE(recorder.GetContestTrace().size(), 256u);
  /* the merge thread's climb samples went with the trace */
  EXPECT_FALSE(recorder.GetArchive().empty());

  rig.computer.settings.contest.enable = true;
  rig.computer.ProcessIdle(true);

  const ContestStatistics &stats = rig.Calculated().contest_stats;
  for (const auto &r : stats.result) {
    EXPECT_TRUE(std::isfinite(r.score));
    EXPECT_TRUE(std::isfinite(r.distance));
  }

  const ContestResult &fai = stats.GetResult(0);
  const ContestTraceVector &path_fai = stats.GetSolution(0);
  ASSERT_EQ(path_fai.size(), 5u);
  EXPECT_GT(fai.distance, 600000);
  EXPECT_NEAR(fai.score, 0.03 * fai.distance / 100, 1e-6);

  /* C records: Aachen area, the Palatinate, the Rhön */
  const GeoPoint declared[] = {
    DegreesMinutes(50, 49.383, 6, 11.183),
    DegreesMinutes(49, 3.133, 7, 57.383),
    DegreesMinutes(50, 37.817, 10, 9.517),
  };
  for (const GeoPoint &d : declared) {
    double nearest = 1e9;
    for (unsigned k = 1; k <= 3; ++k)
      nearest = std::min(nearest, d.Distance(path_fai[k].location));
    EXPECT_LT(nearest, 10000);
  }
}

/* The first 40 minutes of a glider flight, scored for OLC Plus at every
   fix as in flight (the idle step of every fix, one more after the last
   as after landing) and then exhaustively: the classic distance equals
   the best over every choice of the full trace's points, the FAI
   triangle that best within the flat grid, not only the best over the
   thinned contest trace. */
TEST(ContestReplay, InFlightAndPostFlightScoresAreTheOptimum)
{
  ComputerSettings settings;
  settings.contest.enable = true;
  settings.contest.contest = std::uint8_t(Contest::OLC_PLUS);
  ReplayRig rig(settings);

  IgcReplaySource source(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");
  NMEAInfo record;
  for (unsigned i = 0; i < 600 && source.Next(record); ++i)
    rig.Feed(record);
  rig.computer.ProcessIdle(false);
  const ContestStatistics in_flight = rig.Calculated().contest_stats;
  rig.computer.ProcessIdle(true);
  const ContestStatistics post_flight = rig.Calculated().contest_stats;

  const TraceRecorder &recorder = rig.computer.GetTraceRecorder();
  const Trace &full = recorder.GetFullTrace();
  std::vector<const TracePoint *> points;
  full.GetPoints(points);
  ASSERT_GT(points.size(), 200u);
  /* the thinned trace misses points */
  EXPECT_GT(points.size(), recorder.GetContestTrace().size());
  const FlatProjection &projection = full.GetProjection();

  const std::uint64_t free = BruteFreeDistance(points, 6, 1000);
  ASSERT_GT(free, 50u);
  for (const ContestStatistics *stats : {&in_flight, &post_flight}) {
    ASSERT_EQ(stats->GetSolution(0).size(), 7u);
    EXPECT_EQ(FlatLength(stats->GetSolution(0), projection), free);
  }

  OLCFAI rule(recorder.GetContestTrace(), true);
  const std::uint64_t triangle = BruteTriangle(points, rule);
  ASSERT_GT(triangle, 10u);
  for (const ContestStatistics *stats : {&in_flight, &post_flight}) {
    const ContestTraceVector &path = stats->GetSolution(1);
    ASSERT_EQ(path.size(), 5u);
    ContestTraceVector turn_points;
    turn_points.clear();
    for (unsigned k : {1u, 2u, 3u, 1u})
      turn_points.push_back(path[k]);
    /* the turn points are placed on the full trace near the thinned
       search's: within the flat grid, a unit (about 111 m) per leg */
    const std::uint64_t found = FlatLength(turn_points, projection);
    EXPECT_LE(found, triangle);
    EXPECT_GE(found + 3, triangle);
  }
}

/* A cut of a real flight around its largest FAI triangle, every fourth
   fix, through the replay rig, scored at every fix as in flight: the
   optimum has a turn point between the contest trace's points on the
   shape limit.  In flight (after one more idle step, as after landing)
   and after the flight the triangle equals the best over every choice
   of the full trace's points, found through a distance table. */
TEST(ContestReplay, InFlightAndPostFlightFAITriangleOfARealFlightAreTheOptimum)
{
  ComputerSettings settings;
  settings.contest.enable = true;
  settings.contest.contest = std::uint8_t(Contest::OLC_FAI);
  ReplayRig rig(settings);

  IgcReplaySource source(ZEPLOR_SHARED_DATA_DIR "/igc/MD_85ugkjj1.IGC");
  NMEAInfo record;
  for (unsigned i = 0; source.Next(record);)
    if (record.time >= 45900 && record.time <= 54200 && i++ % 4 == 0)
      rig.Feed(record);
  rig.computer.ProcessIdle(false);
  const ContestStatistics in_flight = rig.Calculated().contest_stats;
  rig.computer.ProcessIdle(true);
  const ContestStatistics post_flight = rig.Calculated().contest_stats;

  const TraceRecorder &recorder = rig.computer.GetTraceRecorder();
  std::vector<const TracePoint *> points;
  recorder.GetFullTrace().GetPoints(points);
  ASSERT_GT(points.size(), 400u);
  ASSERT_LT(points.size(), 1200u);
  EXPECT_GT(points.size(), recorder.GetContestTrace().size());

  const unsigned n = points.size();
  std::vector<std::uint32_t> d(std::size_t(n) * n);
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = i + 1; j < n; ++j)
      d[std::size_t(i) * n + j] = points[i]->FlatDistanceTo(*points[j]);
  OLCFAI rule(recorder.GetContestTrace(), true);
  std::uint64_t best = 0;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = i + 1; j < n; ++j)
      for (unsigned k = j + 1; k < n; ++k) {
        const std::uint64_t p = std::uint64_t(d[std::size_t(i) * n + j]) +
          d[std::size_t(j) * n + k] + d[std::size_t(i) * n + k];
        if (p > best && rule.IsFAITriangle(*points[i], *points[j], *points[k]))
          best = p;
      }
  ASSERT_GT(best, 1500u);

  for (const ContestStatistics *stats : {&in_flight, &post_flight}) {
    const ContestTraceVector &path = stats->GetSolution(0);
    ASSERT_EQ(path.size(), 5u);
    ContestTraceVector turn_points;
    turn_points.clear();
    for (unsigned k : {1u, 2u, 3u, 1u})
      turn_points.push_back(path[k]);
    EXPECT_EQ(FlatLength(turn_points, recorder.GetFullTrace().GetProjection()), best)
      << (stats == &in_flight ? "in flight" : "post-flight");
    EXPECT_GT(stats->GetResult(0).distance, 240000);
  }
}

/* The first 3000 fixes of a long flight, every fourth, scored for
   Charron at every fix as in flight: the six-leg path passes 200 km
   early, and the five-leg one, shorter, never replaces it afterwards.
   The value shown at the end equals a fresh solve over the whole
   trace. */
TEST(ContestReplay, InFlightCharronEqualsThePostFlightSolve)
{
  ComputerSettings settings;
  settings.contest.enable = true;
  settings.contest.contest = std::uint8_t(Contest::CHARRON);
  ReplayRig rig(settings);

  IgcReplaySource source(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");
  NMEAInfo record;
  for (unsigned i = 0; i < 3000 && source.Next(record); ++i)
    if (i % 4 == 0)
      rig.Feed(record);
  rig.computer.ProcessIdle(false);
  const ContestStatistics in_flight = rig.Calculated().contest_stats;

  const TraceRecorder &recorder = rig.computer.GetTraceRecorder();
  ContestScorer fresh(Contest::CHARRON, recorder.GetFullTrace(),
                      recorder.GetContestTrace(), recorder.GetSprintTrace(), true);
  fresh.SetIncremental(true);
  fresh.SetHandicap(rig.computer.settings.contest.handicap);
  fresh.UpdateIdle(true);
  const ContestStatistics &post_flight = fresh.GetStats();

  ASSERT_EQ(post_flight.GetSolution(0).size(), 7u);
  EXPECT_GT(post_flight.GetResult(0).distance, 200000);
  ASSERT_EQ(in_flight.GetSolution(0).size(), 7u);
  EXPECT_NEAR(in_flight.GetResult(0).distance, post_flight.GetResult(0).distance, 1);
  EXPECT_NEAR(in_flight.GetResult(0).score, post_flight.GetResult(0).score, 0.01);
}
