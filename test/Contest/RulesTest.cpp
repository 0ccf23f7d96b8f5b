#include "Contest/ContestScorer.hpp"
#include "Contest/Rules.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "ContestFixtures.hpp"

#include <gtest/gtest.h>

namespace {

const GeoPoint origin(Angle::Degrees(8), Angle::Degrees(46));

/** A point @p metres from the origin on the given bearing (WGS84). */
TracePoint
At(double bearing_deg, double metres, std::uint32_t time, int altitude = 1000)
{
  TracePoint p = TracePoint::None();
  p.location = FindLatitudeLongitude(origin, Angle::Degrees(bearing_deg), metres);
  p.time = time;
  p.altitude = std::int16_t(altitude);
  return p;
}

/** Straight north, @p km long, a point every @p step_km, @p dt apart. */
std::vector<TracePoint>
Line(double km, double step_km, unsigned dt, int altitude = 1000)
{
  std::vector<TracePoint> v;
  const unsigned n = unsigned(km / step_km + 0.5);
  for (unsigned i = 0; i <= n; ++i)
    v.push_back(At(0, std::min(i * step_km, km) * 1000, 36000 + dt * i, altitude));
  return v;
}

/** Along the sides A→B→C→D of an equilateral 100 km triangle (A, B, C). */
std::vector<TracePoint>
OpenTriangle(double gap_km)
{
  const TracePoint A = At(0, 0, 0), B = At(90, 100000, 0), C = At(30, 100000, 0);
  std::vector<TracePoint> corners{A, B, C};
  std::vector<TracePoint> v;
  std::uint32_t t = 36000;
  for (unsigned leg = 0; leg < 3; ++leg) {
    const GeoPoint from = corners[leg].location;
    const GeoPoint to = corners[(leg + 1) % 3].location;
    const double length = from.EllipsoidDistance(to) -
      (leg == 2 ? gap_km * 1000 : 0);
    const Angle bearing = from.EllipsoidBearing(to);
    for (unsigned k = 0; k < 10; ++k, t += 300) {
      TracePoint p = TracePoint::None();
      p.location = FindLatitudeLongitude(from, bearing, length * k / 10);
      p.time = t;
      p.altitude = 1000;
      v.push_back(p);
    }
    if (leg == 2) {
      TracePoint p = TracePoint::None();
      p.location = FindLatitudeLongitude(from, bearing, length);
      p.time = t;
      p.altitude = 1000;
      v.push_back(p);
    }
  }
  return v;
}

} // namespace

TEST(ContestRules, Scores)
{
  struct Case {
    const char *name;
    Contest contest;
    std::vector<TracePoint> points;
    unsigned handicap;
    double score;
    double distance;
  };

  std::vector<TracePoint> sinking = Line(60, 5, 300, 1500);
  sinking.back().altitude = 1400;

  const Case cases[] = {
    {"OLC Classic 500 km at 110", Contest::OLC_CLASSIC, Line(500, 10, 120), 110,
     454.55, 500000},
    {"OLC Sprint 100 km", Contest::OLC_SPRINT, Line(100, 5, 300), 100, 40, 100000},
    {"OLC Sprint below its start", Contest::OLC_SPRINT, sinking, 100, 0, 0},
    {"DMSt 400 km", Contest::DMST, Line(400, 10, 120), 100, 400, 400000},
    {"DMSt 40 km", Contest::DMST, Line(40, 2, 120), 100, 0, 0},
    {"WeGlide Distance 300 km", Contest::WEGLIDE_DISTANCE, Line(300, 10, 120), 100,
     300, 300000},
    {"WeGlide O&R 300 km line", Contest::WEGLIDE_OR, Line(300, 10, 120), 100, 60, 300000},
    {"NetCoupe 200 km", Contest::NET_COUPE, Line(200, 10, 120), 100, 200, 200000},
    {"Charron six legs of 199 km fall back to five", Contest::CHARRON,
     Line(199, 199.0 / 12, 300), 100, 796, 199000},
    {"XContest free 100 km", Contest::XCONTEST, Line(100, 5, 300), 100, 100, 100000},
    {"DHV-XC free 100 km", Contest::DHV_XC, Line(100, 5, 300), 100, 150, 100000},
  };

  for (const auto &c : cases) {
    Trace full(120, Trace::NO_MAX_TIME, 25200), contest(0, Trace::NO_MAX_TIME, 256),
      sprint(0, 7200, 128);
    Fill(full, c.points);
    Fill(contest, c.points);
    Fill(sprint, c.points);

    ContestScorer scorer(c.contest, full, contest, sprint, true);
    scorer.SetIncremental(true);
    scorer.SetHandicap(c.handicap);
    scorer.UpdateIdle(true);

    const ContestResult &r = scorer.GetStats().GetResult(0);
    EXPECT_NEAR(r.score, c.score, 0.01) << c.name;
    if (c.score > 0) {
      EXPECT_NEAR(r.distance, c.distance, 1) << c.name;
    }
  }
}

TEST(ContestRules, XContestClosingGap)
{
  struct Case {
    double gap_km;
    double distance;
  };
  const Case cases[] = {
    {75, 0},        /* 25 % of the triangle: nothing */
    {30, 270000},   /* 10 %: taken off */
  };

  for (const auto &c : cases) {
    const auto points = OpenTriangle(c.gap_km);
    Trace trace(0, Trace::NO_MAX_TIME, 256);
    Fill(trace, points);

    XContestTriangle xc(trace, true, false);
    XContestTriangle dhv(trace, true, true);
    xc.Solve(true);
    dhv.Solve(true);
    const ContestResult r = xc.CalculateResult();
    EXPECT_NEAR(r.distance, c.distance, 2000) << c.gap_km;
    EXPECT_NEAR(r.score, 100 * r.distance * 0.0014 / 100, 1e-6);
    EXPECT_NEAR(dhv.CalculateResult().score, 100 * r.distance * 0.002 / 100, 0.5);
  }
}

TEST(ContestRules, CombinedRules)
{
  const auto result = [](double distance) {
    ContestResult r;
    r.Reset();
    r.distance = distance;
    r.score = distance / 1000;
    r.time = 3600;
    return r;
  };
  ContestTraceVector empty;
  empty.clear();

  /* WeGlide FREE: 300 km free + 200 km FAI, no out-and-return */
  WeglideFree weglide;
  weglide.SetResult(0, result(300000), empty);
  weglide.SetResult(1, result(200000), empty);
  weglide.SetResult(2, ContestResult{0, 0, 0}, empty);
  EXPECT_EQ(weglide.Solve(true), SolverResult::VALID);
  EXPECT_DOUBLE_EQ(weglide.GetBestResult().score, 360);
  EXPECT_DOUBLE_EQ(weglide.GetBestResult().distance, 300000);

  /* under 50 points: none */
  WeglideFree small;
  small.SetResult(0, result(40000), empty);
  EXPECT_EQ(small.Solve(true), SolverResult::FAILED);
  EXPECT_EQ(small.CalculateResult().score, 0);

  /* DMSt: the triangle wins ties, then the out-and-return */
  struct DMStCase {
    double quad, triangle, out_and_return;
    unsigned best;
  };
  for (const auto &c : {DMStCase{100, 100, 100, 1}, DMStCase{100, 50, 100, 2},
                        DMStCase{120, 50, 100, 0}}) {
    DMStFree dmst;
    dmst.SetResult(0, result(c.quad * 1000), empty);
    dmst.SetResult(1, result(c.triangle * 1000), empty);
    dmst.SetResult(2, result(c.out_and_return * 1000), empty);
    EXPECT_EQ(dmst.GetBestIndex(), c.best);
  }
}
