#include "Contest/ContestScorer.hpp"
#include "Contest/ContestSolverSet.hpp"
#include "ContestFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

/** The recorder's three traces over one set of points. */
struct Traces {
  Trace full{120, Trace::NO_MAX_TIME, 25200};
  Trace contest{0, Trace::NO_MAX_TIME, 256};
  Trace sprint{0, 7200, 128};

  void Set(const std::vector<TracePoint> &points) {
    Fill(full, points);
    Fill(contest, points);
    Fill(sprint, points);
  }

  void Append(const TracePoint &p) {
    full.Append(p);
    contest.Append(p);
    sprint.Append(p);
  }
};

/** A 3 × 20 km triangle flown back to its start, with 2 km steps. */
std::vector<TracePoint>
ClosedTriangle()
{
  const double corners[4][2] = {{0, 0}, {20, 0}, {10, 17.32}, {0, 0.2}};
  std::vector<TracePoint> v;
  std::uint32_t t = 36000;
  for (unsigned leg = 0; leg < 3; ++leg)
    for (unsigned k = 0; k < 10; ++k, t += 120) {
      const double f = k / 10.0;
      v.push_back(MakeKmPoint(corners[leg][0] + f * (corners[leg + 1][0] - corners[leg][0]),
                              corners[leg][1] + f * (corners[leg + 1][1] - corners[leg][1]),
                              t));
    }
  v.push_back(MakeKmPoint(0, 0.2, t));
  return v;
}

} // namespace

TEST(ContestStatistics, IndexOfMaximum)
{
  struct Case {
    double scores[4];
    unsigned expected;
  };
  const Case cases[] = {
    {{0, -1, 0, 0}, 0},
    {{5, 7, 7, 2}, 1},
    {{-3, 0, 0, 2}, 3},
    {{0, 0, 0, 0}, 0},
  };
  for (const auto &c : cases) {
    ContestStatistics stats;
    stats.Reset();
    for (unsigned i = 0; i < 4; ++i)
      stats.result[i].score = c.scores[i];
    EXPECT_EQ(IndexOfMaximum(stats.result), c.expected);
    EXPECT_EQ(&stats.GetResult(-1), &stats.result[c.expected]);
    EXPECT_EQ(&stats.GetSolution(-1), &stats.solution[c.expected]);
  }
}

TEST(ContestScorer, Names)
{
  EXPECT_STREQ(ContestToString(Contest::OLC_SPRINT), "OLC Sprint");
  EXPECT_STREQ(ContestToString(Contest::OLC_CLASSIC), "OLC Classic");
  EXPECT_STREQ(ContestToString(Contest::WEGLIDE_OR), "WeGlide O&R");
  EXPECT_STREQ(ContestToString(Contest::NONE), "None");
  EXPECT_EQ(ContestToString(Contest(16)), nullptr);
}

TEST(ContestScorer, NoneLeavesTheStatistics)
{
  Traces traces;
  traces.Set(ClosedTriangle());
  ContestScorer scorer(Contest::OLC_CLASSIC, traces.full, traces.contest,
                       traces.sprint, true);
  scorer.SetIncremental(true);
  ASSERT_TRUE(scorer.UpdateIdle(true));
  const ContestStatistics before = scorer.GetStats();
  ASSERT_GT(before.result[0].score, 0);

  scorer.SetContest(Contest::NONE);
  traces.Append(MakeKmPoint(30, 30, 50000));
  EXPECT_FALSE(scorer.UpdateIdle(true));
  EXPECT_EQ(std::memcmp(&before.result, &scorer.GetStats().result,
                        sizeof(before.result)), 0);
}

TEST(ContestScorer, OLCPlusWaitsForClassicOrFAI)
{
  Traces traces;
  traces.Set({MakeKmPoint(0, 0, 36000), MakeKmPoint(1, 0, 36100)});
  ContestScorer scorer(Contest::OLC_PLUS, traces.full, traces.contest,
                       traces.sprint, true);
  scorer.SetIncremental(true);
  EXPECT_FALSE(scorer.UpdateIdle(true));
  EXPECT_EQ(scorer.GetStats().result[2].score, 0);

  traces.Set(ClosedTriangle());
  EXPECT_TRUE(scorer.UpdateIdle(true));
  const ContestStatistics &s = scorer.GetStats();
  ASSERT_GT(s.result[0].distance, 0);
  ASSERT_GT(s.result[1].distance, 0);
  EXPECT_NEAR(s.result[2].score,
              (0.3 * s.result[1].distance + s.result[0].distance) * 0.1 / 100, 1e-9);
  EXPECT_EQ(s.result[2].distance, s.result[0].distance);
}

TEST(ContestScorer, MovingTheClassicPredictionResetsLeagueAndPlus)
{
  for (const Contest contest : {Contest::OLC_CLASSIC, Contest::OLC_LEAGUE,
                                Contest::OLC_PLUS, Contest::DMST}) {
    Traces traces;
    traces.Set(ClosedTriangle());
    ContestScorer scorer(contest, traces.full, traces.contest, traces.sprint, true);
    scorer.SetIncremental(true);
    EXPECT_FALSE(scorer.SetPredicted(MakeKmPoint(50, 0, 40000)));
    scorer.UpdateIdle(true);
    scorer.UpdateIdle(true);
    ASSERT_GT(scorer.GetStats().GetResult().score, 0) << ContestToString(contest);

    /* unmoved: nothing resets */
    EXPECT_FALSE(scorer.SetPredicted(MakeKmPoint(50, 0, 40100)));
    EXPECT_GT(scorer.GetStats().GetResult().score, 0);

    EXPECT_TRUE(scorer.SetPredicted(MakeKmPoint(60, 0, 40000)));
    /* the statistics of the active rule set go with the reset */
    EXPECT_EQ(scorer.GetStats().GetResult().score, 0) << ContestToString(contest);
  }
}

TEST(ContestScorer, HandicapZeroCountsAsHundred)
{
  for (const Contest contest : {Contest::OLC_CLASSIC, Contest::OLC_FAI,
                                Contest::DMST, Contest::OLC_SPRINT}) {
    Traces traces;
    traces.Set(ClosedTriangle());

    ContestScorer zero(contest, traces.full, traces.contest, traces.sprint, true);
    zero.SetIncremental(true);
    zero.SetHandicap(0);
    zero.UpdateIdle(true);

    ContestScorer hundred(contest, traces.full, traces.contest, traces.sprint, true);
    hundred.SetIncremental(true);
    hundred.SetHandicap(100);
    hundred.UpdateIdle(true);

    for (unsigned i = 0; i < 4; ++i) {
      EXPECT_TRUE(std::isfinite(zero.GetStats().result[i].score));
      EXPECT_DOUBLE_EQ(zero.GetStats().result[i].score,
                       hundred.GetStats().result[i].score)
        << ContestToString(contest) << " slot " << i;
    }
  }
}

TEST(ContestSolverSet, CopyAndSolve)
{
  Traces traces;
  /* noise before and after the flown triangle */
  std::vector<TracePoint> points;
  points.push_back(MakeKmPoint(-40, -40, 35000));
  for (const auto &p : ClosedTriangle())
    points.push_back(p);
  points.push_back(MakeKmPoint(80, 80, 42000));
  traces.Set(points);

  ContestSolverSet set(traces.full, traces.contest);

  /* leftovers are cleared by the copy */
  set.GetSmall().trace.Append(MakeKmPoint(5, 5, 100));

  const std::uint32_t from = 36000, to = points[points.size() - 2].time;
  set.CopyContestRange(from, to);
  set.CopyFullRange(from, to);
  for (auto *slot : {&set.GetSmall(), &set.GetLarge()}) {
    EXPECT_EQ(slot->trace.size(), 31u);
    EXPECT_EQ(slot->trace.front().time, from);
    EXPECT_EQ(slot->trace.back().time, to);

    const auto results = ContestSolverSet::Solve(*slot, 0);
    /* the classic distance goes round the triangle; the closed FAI
       triangle is found; DMSt's 60 km quadrilateral scores; the
       out-and-return is two sides */
    EXPECT_NEAR(results[ContestSolverSet::CLASSIC].distance, 60000, 2500);
    EXPECT_NEAR(results[ContestSolverSet::DMST_TRIANGLE].distance, 60000, 2500);
    EXPECT_NEAR(results[ContestSolverSet::DMST_TRIANGLE].score,
                0.14 * results[ContestSolverSet::DMST_TRIANGLE].distance / 100, 1e-9);
    EXPECT_GT(results[ContestSolverSet::DMST_QUAD].score, 50);
    EXPECT_NEAR(results[ContestSolverSet::DMST_OR].distance, 40000, 2000);
  }

  set.Reset();
  EXPECT_TRUE(set.GetSmall().trace.empty());
  EXPECT_TRUE(set.GetLarge().trace.empty());
}

TEST(ContestSolverSet, DMStKindToString)
{
  EXPECT_STREQ(DMStKindToString(1), "quadrilateral");
  EXPECT_STREQ(DMStKindToString(2), "triangle");
  EXPECT_STREQ(DMStKindToString(3), "out-and-return");
  EXPECT_STREQ(DMStKindToString(0), "");
  EXPECT_STREQ(DMStKindToString(4), "");
}
