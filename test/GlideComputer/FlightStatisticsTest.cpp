#include "GlideComputer/Statistics/FlightStatisticsFeeder.hpp"
#include "GlideComputer/Statistics/Histogram.hpp"
#include "GlideComputer/Statistics/LeastSquares.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

/** Sample standard deviation of @p v. */
double
StandardDeviation(const std::vector<double> &v)
{
  double mean = 0;
  for (double x : v)
    mean += x;
  mean /= v.size();
  double s = 0;
  for (double x : v)
    s += (x - mean) * (x - mean);
  return std::sqrt(s / (v.size() - 1));
}

} // namespace

TEST(Histogram, SamplesSpreadOverNeighbourBins)
{
  Histogram h;
  h.Reset(-7.5, 7.5);

  /* the median of nothing is the middle of the range */
  EXPECT_DOUBLE_EQ(h.Quantile(0.5), 0);

  h.Add(-7.5);
  EXPECT_DOUBLE_EQ(h.GetBin(0), 0.85);
  EXPECT_DOUBLE_EQ(h.GetBin(1), 0.15);

  h.Add(0);  /* bin 30 */
  EXPECT_DOUBLE_EQ(h.GetBin(29), 0.15);
  EXPECT_DOUBLE_EQ(h.GetBin(30), 0.7);
  EXPECT_DOUBLE_EQ(h.GetBin(31), 0.15);

  h.Add(9);  /* beyond the top */
  EXPECT_DOUBLE_EQ(h.GetBin(59), 0.15);
  EXPECT_DOUBLE_EQ(h.GetBin(60), 0.85);
  EXPECT_EQ(h.GetCount(), 3u);

  /* the sample weights add up to the count */
  double sum = 0;
  for (unsigned k = 0; k < Histogram::NUM_SLOTS; ++k)
    sum += h.GetBin(k);
  EXPECT_NEAR(sum, 3, 1e-12);
}

TEST(Histogram, QuantilesFollowTheSamples)
{
  Histogram h;
  h.Reset(-7.5, 7.5);
  for (int i = 0; i < 100; ++i)
    h.Add(i < 50 ? -1 : 2);
  EXPECT_NEAR(h.Quantile(0.1), -1, 0.3);
  EXPECT_NEAR(h.Quantile(0.9), 2, 0.3);
  EXPECT_LT(h.Quantile(0.1), h.Quantile(0.9));
}

TEST(LeastSquares, OneSampleAndLine)
{
  LeastSquares ls;
  ls.Update(3, 7);
  EXPECT_DOUBLE_EQ(ls.GetGradient(), 0);
  EXPECT_DOUBLE_EQ(ls.GetYAt0(), 7);
  EXPECT_DOUBLE_EQ(ls.GetVarianceY(), 0);

  ls.Reset();
  for (int x = 0; x < 10; ++x)
    ls.Update(x, 2 * x + 1);
  EXPECT_NEAR(ls.GetGradient(), 2, 1e-12);
  EXPECT_NEAR(ls.GetYAt0(), 1, 1e-12);
  EXPECT_NEAR(ls.GetMeanY(), 10, 1e-12);
}

TEST(LeastSquares, RemovalTakesTheSampleOutOfTheSpreadToo)
{
  const std::vector<double> ys{100, 400, 150, 900, 120, 130, 800};
  LeastSquares ls;
  for (std::size_t i = 0; i < ys.size(); ++i)
    ls.Update(double(i), ys[i]);
  EXPECT_NEAR(ls.GetStandardDeviationY(), StandardDeviation(ys), 1e-9);

  /* remove the outliers 900 and 800 (slots 3 and, after that, 5) */
  ls.Remove(3);
  ls.Remove(5);
  const std::vector<double> left{100, 400, 150, 120, 130};
  EXPECT_EQ(ls.GetCount(), left.size());
  EXPECT_NEAR(ls.GetStandardDeviationY(), StandardDeviation(left), 1e-9);
  EXPECT_NEAR(ls.GetMeanY(), 180, 1e-9);

  /* down to one sample: no spread */
  ls.Remove(0);
  ls.Remove(0);
  ls.Remove(0);
  ls.Remove(0);
  EXPECT_EQ(ls.GetCount(), 1u);
  EXPECT_DOUBLE_EQ(ls.GetVarianceY(), 0);
  EXPECT_DOUBLE_EQ(ls.GetMeanY(), 130);
}

TEST(LeastSquares, HullKeepsTheConvexSide)
{
  /* the middle point under the chord leaves the ceiling */
  LeastSquares ceiling;
  ceiling.AddHullPoint(0, 1000, 1);
  ceiling.AddHullPoint(1, 1100, 1);
  ceiling.AddHullPoint(2, 1500, 1);
  ASSERT_EQ(ceiling.GetSlots().size(), 2u);
  EXPECT_DOUBLE_EQ(ceiling.GetSlots()[1].y, 1500);

  /* but stays in the base */
  LeastSquares base;
  base.AddHullPoint(0, 1000, -1);
  base.AddHullPoint(1, 1100, -1);
  base.AddHullPoint(2, 1500, -1);
  EXPECT_EQ(base.GetSlots().size(), 3u);

  /* a point not after the last is ignored */
  base.AddHullPoint(2, 0, -1);
  EXPECT_EQ(base.GetCount(), 3u);
}

TEST(LeastSquares, HullBeyondItsSlotsStaysInBounds)
{
  /* a concave rise: every point stays on the upper hull */
  LeastSquares hull;
  for (int i = 0; i < 1500; ++i) {
    const double x = i;
    hull.AddHullPoint(x, -(x - 2000) * (x - 2000) / 1000, 1);
  }
  EXPECT_EQ(hull.GetSlots().size(), XYDataStore::MAX_SLOTS);
  EXPECT_EQ(hull.GetCount(), 1500u);
  EXPECT_TRUE(std::isfinite(hull.GetStandardDeviationY()));
}

TEST(FlightStatistics, IdleSamplesAndPositionJumps)
{
  FlightStatisticsFeeder feeder;
  feeder.Reset(true);

  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.flight.flying = true;

  const GeoPoint start = GeoPoint::FromDegrees(7.5, 46.5);
  auto fix = [&](double t, const GeoPoint &p, double h) {
    basic.clock = t;
    basic.SetTimeOfDay(t);
    basic.location = p;
    basic.location_available.Update(t);
    basic.gps_altitude = basic.nav_altitude = h;
    basic.gps_altitude_available.Update(t);
    feeder.SampleIdle(basic, calculated);
  };

  fix(1000, start, 1000);
  const FlightStatistics &s = feeder.GetStatistics();
  EXPECT_EQ(s.altitude.GetCount(), 1u);

  /* 300 m away in the next run: skipped */
  const GeoPoint jumped = GeoVector(300, Angle::Degrees(90)).EndPoint(start);
  fix(1070, jumped, 1100);
  EXPECT_EQ(s.altitude.GetCount(), 1u);
  EXPECT_EQ(s.vario_cruise_histogram.GetCount(), 1u);

  /* a normal step after it counts */
  fix(1071, GeoVector(30, Angle::Degrees(90)).EndPoint(jumped), 1100);
  EXPECT_EQ(s.altitude.GetCount(), 2u);
  EXPECT_EQ(s.vario_cruise_histogram.GetCount(), 2u);

  /* climb mode feeds the circling histogram */
  calculated.circling.turn_mode = CirclingMode::CLIMB;
  fix(1072, GeoVector(60, Angle::Degrees(90)).EndPoint(jumped), 1100);
  EXPECT_EQ(s.vario_circling_histogram.GetCount(), 1u);
}

/* A move between two idle runs that the ground speed covers is flown
   (the replay's fast-forward runs once per 10 s of flight); what it does
   not cover is a jump, whose run is skipped. */
TEST(FlightStatistics, MovesTheGroundSpeedCoversAreNoJump)
{
  struct Case {
    const char *name;
    double distance, dt;
    /** negative: no ground speed */
    double ground_speed;
    bool sampled;
  } const cases[] = {
    {"10 s at 37 m/s", 375, 10, 37, true},
    {"10 s at 37 m/s, no speed known", 375, 10, -1, false},
    {"5 km in 10 s at 37 m/s", 5000, 10, 37, false},
    {"300 m in a second at 30 m/s", 300, 1, 30, false},
    {"150 m in a second", 150, 1, 30, true},
  };

  for (const auto &c : cases) {
    FlightStatisticsFeeder feeder;
    feeder.Reset(true);

    MoreData basic;
    basic.Reset();
    DerivedInfo calculated;
    calculated.flight.flying = true;

    const GeoPoint start = GeoPoint::FromDegrees(7.5, 46.5);
    auto fix = [&](double t, const GeoPoint &p) {
      basic.clock = t;
      basic.SetTimeOfDay(t);
      basic.location = p;
      basic.location_available.Update(t);
      basic.gps_altitude = basic.nav_altitude = 1000;
      basic.gps_altitude_available.Update(t);
      if (c.ground_speed >= 0) {
        basic.ground_speed = c.ground_speed;
        basic.ground_speed_available.Update(t);
      }
      feeder.SampleIdle(basic, calculated);
    };

    fix(1000, start);
    fix(1000 + c.dt, GeoVector(c.distance, Angle::Degrees(90)).EndPoint(start));
    EXPECT_EQ(feeder.GetStatistics().vario_cruise_histogram.GetCount(),
              c.sampled ? 2u : 1u) << c.name;
  }
}

TEST(FlightStatistics, ThermalsSetTheWorkingBand)
{
  FlightStatisticsFeeder feeder;
  feeder.Reset(true);
  const FlightStatistics &s = feeder.GetStatistics();
  EXPECT_DOUBLE_EQ(s.GetMinWorkingHeight(), 0);
  EXPECT_DOUBLE_EQ(s.GetMaxWorkingHeight(), 0);

  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.flight.flying = true;
  calculated.flight.takeoff_time = 0;

  const struct {
    double start, end, base, gain;
  } thermals[] = {
    {1000, 1300, 800, 700},
    {2000, 2200, 900, 500},
    {3000, 3400, 700, 800},
  };
  for (const auto &t : thermals) {
    calculated.last_thermal.start_time = t.start;
    calculated.last_thermal.end_time = t.end;
    calculated.last_thermal.duration = t.end - t.start;
    calculated.last_thermal.gain = t.gain;
    calculated.last_thermal.start_altitude = t.base;
    calculated.last_thermal.lift_rate = t.gain / (t.end - t.start);
    feeder.RecordThermal(basic, calculated);
    /* the same thermal again is not recorded twice */
    feeder.RecordThermal(basic, calculated);
  }

  EXPECT_EQ(s.thermal_average.GetCount(), 3u);
  /* the second top (1400 m) lies under the chord of the other two */
  EXPECT_EQ(s.altitude_ceiling.GetCount(), 2u);
  /* the base starts with the ceiling's second point */
  EXPECT_EQ(s.altitude_base.GetCount(), 2u);

  /* mean 800 m less the spread, but not under the lowest base */
  EXPECT_DOUBLE_EQ(s.GetMinWorkingHeight(), 700);
  EXPECT_DOUBLE_EQ(s.GetMaxWorkingHeight(), 1500);
}
