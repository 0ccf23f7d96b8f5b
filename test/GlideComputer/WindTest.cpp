#include "support/ReplayHarness.hpp"
#include "GlideComputer/Wind/CirclingWind.hpp"
#include "GlideComputer/Wind/WindHistory.hpp"
#include "GlideComputer/Wind/WindKalmanFilter.hpp"
#include "GlideComputer/Wind/WindTracker.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

double
AngleError(Angle a, Angle b)
{
  return std::fabs((a - b).AsDelta().Degrees());
}

/** The GPS's track and ground speed @p t s into the flight, heading
    @p heading at @p airspeed in @p wind. */
void
SetGpsMotion(MoreData &basic, double t, Angle heading, double airspeed,
             SpeedVector wind)
{
  const double x = airspeed * heading.sin() - wind.norm * wind.bearing.sin();
  const double y = airspeed * heading.cos() - wind.norm * wind.bearing.cos();
  basic.clock = 100 + t;
  basic.SetTimeOfDay(36000 + t);
  basic.track = Angle::Radians(std::atan2(x, y)).AsBearing();
  basic.track_available.Update(basic.clock);
  basic.ground_speed = std::hypot(x, y);
  basic.ground_speed_available.Update(basic.clock);
}

/**
 * GPS fixes of circles at @p airspeed in a wind, at the times of
 * @p times; the heading turns at @p rate deg/s.  Returns the last wind
 * that CirclingWind reported.
 */
std::optional<SpeedVector>
CircleWind(const std::vector<double> &times, double airspeed, double rate,
           SpeedVector wind)
{
  CirclingWind estimator;
  CirclingInfo circling;
  circling.Reset();
  circling.circling = true;

  MoreData basic;
  basic.Reset();
  std::optional<SpeedVector> result;
  for (double t : times) {
    const Angle heading = Angle::Degrees(rate * t);
    SetGpsMotion(basic, t, heading, airspeed, wind);
    const auto r = estimator.Update(basic, circling, 0);
    if (r.quality > 0)
      result = r.wind;
  }
  return result;
}

std::vector<double>
Regular(unsigned n, double step)
{
  std::vector<double> v;
  for (unsigned i = 0; i < n; ++i)
    v.push_back(i * step);
  return v;
}

} // namespace

TEST(CirclingWind, NeedsNineSamplesPerCircle)
{
  const SpeedVector wind(Angle::Degrees(270), 10);

  /* 8 fixes per circle (45.5 deg/s at 1 Hz): never */
  EXPECT_FALSE(CircleWind(Regular(60, 1), 25, 45.5, wind));

  /* 9 fixes per circle */
  const auto w = CircleWind(Regular(60, 1), 25, 40.5, wind);
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->norm, 10, 1.5);
  EXPECT_LT(AngleError(w->bearing, wind.bearing), 15);
}

TEST(CirclingWind, IrregularFixIntervalsWithoutAirspeed)
{
  const SpeedVector wind(Angle::Degrees(45), 7);
  std::vector<double> times;
  double t = 0;
  for (unsigned i = 0; i < 120; ++i) {
    times.push_back(t);
    t += i % 3 == 0 ? 0.6 : i % 3 == 1 ? 1.5 : 0.9;
  }
  const auto w = CircleWind(times, 25, 18, wind);
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->norm, 7, 1);
  EXPECT_LT(AngleError(w->bearing, wind.bearing), 10);
}

TEST(Wind, CirclesInAKnownWindThroughThePipeline)
{
  const SpeedVector wind(Angle::Degrees(270), 10);
  SyntheticFlight f(GeoPoint::FromDegrees(7.5, 46.5), 500, 36000);
  f.Wind(wind);
  f.Stand(5).GroundRoll(10, 25).AeroTow(30, 30, 5);
  f.Circle(150, 25, 20, 1);

  ReplayRig rig;
  for (const auto &r : f.records)
    rig.Feed(r);

  const DerivedInfo &c = rig.Calculated();
  EXPECT_TRUE(c.circling.circling);
  ASSERT_TRUE(c.estimated_wind_available);
  ASSERT_TRUE(c.wind_available);
  EXPECT_EQ(c.wind_source, DerivedInfo::WindSource::CIRCLING);
  EXPECT_NEAR(c.wind.norm, 10, 1);
  EXPECT_LT(AngleError(c.wind.bearing, wind.bearing), 10);
  EXPECT_TRUE(c.head_wind_available);

  const auto history = rig.computer.GetWindHistory();
  EXPECT_GE(history->GetList().size(), 3u);
}

TEST(WindKalmanFilter, ZigZagLegsConvergeWithGrowingQuality)
{
  const SpeedVector wind(Angle::Degrees(200), 8);
  WindKalmanFilter filter;
  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.flight.flying = true;

  std::vector<std::pair<unsigned, unsigned>> qualities;  /* sample, quality */
  WindKalmanFilter::Result last{0, SpeedVector::Zero()};
  for (unsigned i = 0; i < 2000; ++i) {
    /* legs of 20 s on three headings: two would leave the airspeed
       factor and the wind undetermined */
    const Angle heading = Angle::Degrees(30. + 120. * ((i / 20) % 3));
    const double tas = 25;
    SetGpsMotion(basic, i, heading, tas, wind);
    basic.ProvideTrueAirspeed(tas);
    basic.airspeed_real = true;

    const auto r = filter.Update(basic, calculated);
    if (r.quality > 0) {
      qualities.emplace_back(filter.GetSamples(), r.quality);
      last = r;
    }
  }

  ASSERT_FALSE(qualities.empty());
  for (const auto &[n, q] : qualities) {
    EXPECT_EQ(n % 10, 0u);
    EXPECT_EQ(q, n < 30 ? 1u : n < 120 ? 2u : n < 600 ? 3u : 4u) << n;
  }
  EXPECT_EQ(qualities.front().second, 1u);
  EXPECT_EQ(qualities.back().second, 4u);

  EXPECT_NEAR(last.wind.norm, 8, 1);
  EXPECT_LT(AngleError(last.wind.bearing, wind.bearing), 10)
    << last.wind.bearing.Degrees() << " " << last.wind.norm;
}

TEST(WindHistory, WeightsAndReplacement)
{
  MoreData basic;
  basic.Reset();
  basic.SetTimeOfDay(36000);
  basic.nav_altitude = 1000;
  DerivedInfo calculated;

  /* a 36 m/s result is ignored */
  WindHistory history;
  history.AddMeasurement(basic, SpeedVector(Angle::Degrees(90), 36), 3);
  history.RefreshEstimate(basic, calculated);
  EXPECT_FALSE(calculated.estimated_wind_available);

  history.Reset();
  history.AddMeasurement(basic, SpeedVector(Angle::Degrees(90), 12), 3);
  history.RefreshEstimate(basic, calculated);
  ASSERT_TRUE(calculated.estimated_wind_available);
  EXPECT_NEAR(calculated.estimated_wind.norm, 12, 1e-9);
  EXPECT_NEAR(calculated.estimated_wind.bearing.Degrees(), 90, 1e-6);

  /* nothing from the future, from an hour ago or 1000 m away */
  EXPECT_FALSE(history.WindAt(35999, 1000));
  EXPECT_FALSE(history.WindAt(36000 + 3600, 1000));
  EXPECT_FALSE(history.WindAt(36000, 2000));
  EXPECT_TRUE(history.WindAt(36000 + 600, 1500));

  /* the 201st replaces the oldest of the poorest */
  history.Reset();
  for (unsigned i = 0; i < WindHistory::MAX; ++i)
    history.Insert({1, 0, 36000. + i, 1000, i == 10 || i == 150 ? 1u : 3u});
  history.Insert({0, 1, 36200, 1000, 3});
  const auto &list = history.GetList();
  ASSERT_EQ(list.size(), WindHistory::MAX);
  EXPECT_DOUBLE_EQ(list[10].time, 36200);
  EXPECT_DOUBLE_EQ(list[150].time, 36150);
  EXPECT_DOUBLE_EQ(list[0].time, 36000);
}

TEST(WindTracker, ManualWindUntilTheNextEstimate)
{
  ComputerSettings settings;
  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  WindTracker tracker;

  calculated.estimated_wind = SpeedVector(Angle::Degrees(90), 5);
  calculated.estimated_wind_available.Update(100);
  tracker.Select(settings, basic, calculated);
  EXPECT_EQ(calculated.wind_source, DerivedInfo::WindSource::CIRCLING);

  settings.wind.manual_wind = SpeedVector(Angle::Degrees(180), 3);
  settings.wind.manual_wind_available.Update(150);
  tracker.Select(settings, basic, calculated);
  EXPECT_EQ(calculated.wind_source, DerivedInfo::WindSource::MANUAL);
  EXPECT_DOUBLE_EQ(calculated.wind.norm, 3);

  /* an external wind older than the manual one does not win either */
  settings.wind.external_wind = true;
  basic.external_wind = SpeedVector(Angle::Degrees(0), 9);
  basic.external_wind_available.Update(120);
  tracker.Select(settings, basic, calculated);
  EXPECT_EQ(calculated.wind_source, DerivedInfo::WindSource::MANUAL);

  calculated.estimated_wind_available.Update(200);
  tracker.Select(settings, basic, calculated);
  EXPECT_EQ(calculated.wind_source, DerivedInfo::WindSource::CIRCLING);
  EXPECT_DOUBLE_EQ(calculated.wind.norm, 5);

  /* nothing at all */
  settings.wind.manual_wind_available.Clear();
  calculated.estimated_wind_available.Clear();
  basic.external_wind_available.Clear();
  tracker.Select(settings, basic, calculated);
  EXPECT_EQ(calculated.wind_source, DerivedInfo::WindSource::NONE);
  EXPECT_FALSE(calculated.wind_available);
}
