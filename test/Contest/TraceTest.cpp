#include "Contest/Trace.hpp"
#include "Contest/Rules.hpp"
#include "ContestFixtures.hpp"

#include <gtest/gtest.h>

static std::vector<std::uint32_t>
Times(const Trace &trace)
{
  std::vector<std::uint32_t> v;
  for (const auto &p : trace)
    v.push_back(p.time);
  return v;
}

TEST(Trace, AppendRules)
{
  struct Case {
    const char *name;
    std::vector<std::uint32_t> times;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
    {"1 s apart keeps every second", {100, 101, 102, 103, 104, 105}, {100, 102, 104}},
    {"100 s back cuts to t - 10 and stores",
     {1000, 1020, 1040, 1060, 1080, 1100, 1000}, {1000}},
    {"100 s back keeps earlier points",
     {900, 950, 980, 1000, 1050, 1100, 1000}, {900, 950, 980, 1000}},
    {"181 s back empties and drops", {1000, 1100, 1200, 1019}, {}},
    {"180 s back is a correction", {1000, 1100, 1200, 1020}, {1000, 1020}},
  };

  for (const auto &c : cases) {
    Trace trace(0, Trace::NO_MAX_TIME, 1000);
    for (unsigned i = 0; i < c.times.size(); ++i)
      trace.Append(MakeKmPoint(i, 0, c.times[i]));
    EXPECT_EQ(Times(trace), c.expected) << c.name;
  }
}

TEST(Trace, TimeGoingBackAdvancesModifySerial)
{
  Trace trace(0, Trace::NO_MAX_TIME, 1000);
  for (unsigned i = 0; i < 5; ++i)
    trace.Append(MakeKmPoint(i, 0, 1000 + 30 * i));
  const unsigned modify = trace.GetModifySerial();
  const unsigned append = trace.GetAppendSerial();

  trace.Append(MakeKmPoint(9, 0, 1020));
  EXPECT_GT(trace.GetModifySerial(), modify);
  EXPECT_GT(trace.GetAppendSerial(), append);
  EXPECT_EQ(trace.back().time, 1020u);

  /* a plain append leaves the modify serial */
  const unsigned modify2 = trace.GetModifySerial();
  trace.Append(MakeKmPoint(10, 0, 1100));
  EXPECT_EQ(trace.GetModifySerial(), modify2);
}

TEST(Trace, ThinningKeepsEndsAndDropsCollinearFirst)
{
  /* capacity 4: the fifth append thins to 3 first */
  Trace trace(0, Trace::NO_MAX_TIME, 4);
  trace.Append(MakeKmPoint(0, 0, 100));   /* start */
  trace.Append(MakeKmPoint(5, 0, 200));   /* on the line to the corner */
  trace.Append(MakeKmPoint(10, 0, 300));  /* corner */
  trace.Append(MakeKmPoint(10, 5, 400));  /* end */
  const unsigned modify = trace.GetModifySerial();

  trace.Append(MakeKmPoint(10, 10, 500));
  EXPECT_EQ(Times(trace), (std::vector<std::uint32_t>{100, 300, 400, 500}));
  EXPECT_GT(trace.GetModifySerial(), modify);
}

TEST(Trace, ThinningStaysWithinCapacityOnLongFlights)
{
  Trace trace(120, Trace::NO_MAX_TIME, 64);
  std::mt19937 rng(7);
  for (const auto &p : RandomFlight(rng, 1000, 50, 500, 1500))
    trace.Append(p);
  EXPECT_LE(trace.size(), 64u);
  EXPECT_EQ(trace.front().time, 36000u);
  EXPECT_EQ(trace.back().time, 36000u + 60 * 999);
  EXPECT_GT(trace.GetAverageDeltaTime(), 60u);
}

TEST(Trace, SprintWindow)
{
  Trace trace(0, 7200, 128);
  for (unsigned i = 0; i < 600; ++i) {
    trace.Append(MakeKmPoint(i * 0.5, 0, 10000 + 30 * i));
    ASSERT_LE(trace.back().time - trace.front().time, 7200u);
  }
  EXPECT_LE(trace.size(), 128u);
}

TEST(Trace, ClearOnEmptyAdvancesSerialsAndRecentres)
{
  Trace trace(0, Trace::NO_MAX_TIME, 16);
  trace.Clear();
  EXPECT_EQ(trace.GetAppendSerial(), 1u);
  EXPECT_EQ(trace.GetModifySerial(), 1u);

  trace.Append(MakeKmPoint(0, 0, 100));
  EXPECT_EQ(trace.front().flat_location, FlatGeoPoint(0, 0));

  /* a later first point centres the projection again */
  trace.Clear();
  trace.Append(MakeKmPoint(100, 100, 5000));
  EXPECT_EQ(trace.front().flat_location, FlatGeoPoint(0, 0));
}

TEST(Trace, SyncPointsAppendsOnlyTheTail)
{
  Trace trace(0, Trace::NO_MAX_TIME, 100);
  for (unsigned i = 0; i < 5; ++i)
    trace.Append(MakeKmPoint(i, 0, 100 + 10 * i));

  std::vector<const TracePoint *> v;
  EXPECT_TRUE(trace.SyncPoints(v));
  EXPECT_EQ(v.size(), 5u);
  EXPECT_FALSE(trace.SyncPoints(v));

  trace.Append(MakeKmPoint(9, 0, 200));
  EXPECT_TRUE(trace.SyncPoints(v));
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[5]->time, 200u);
  EXPECT_EQ(v[0]->time, 100u);
}

TEST(TraceManager, SetPredictedResetsOnlyWhenMoved)
{
  Trace trace(0, Trace::NO_MAX_TIME, 100);
  std::vector<TracePoint> points;
  for (unsigned i = 0; i < 10; ++i)
    points.push_back(MakeKmPoint(i * 3, (i % 2) * 3, 1000 + 60 * i));
  Fill(trace, points);

  OLCClassic solver(trace);
  const TracePoint target = MakeKmPoint(50, 0, 3000);

  /* nothing loaded: no reset */
  EXPECT_FALSE(solver.SetPredicted(target));

  ASSERT_EQ(solver.Solve(true), SolverResult::VALID);
  EXPECT_GT(solver.GetBestResult().score, 0);

  /* the same flat position: the solver keeps its state */
  TracePoint same = target;
  same.time = 3100;
  EXPECT_FALSE(solver.SetPredicted(same));
  EXPECT_GT(solver.GetBestResult().score, 0);

  /* moved: reset */
  EXPECT_TRUE(solver.SetPredicted(MakeKmPoint(60, 0, 3000)));
  EXPECT_EQ(solver.GetBestResult().score, 0);
  EXPECT_EQ(solver.GetPointCount(), 0u);
}
