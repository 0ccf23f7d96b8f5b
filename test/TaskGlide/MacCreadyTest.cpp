#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Validity = GlideResult::Validity;

const GlideSettings SETTINGS{true};

GlideState
Leg(double distance, double bearing_deg, double altitude_difference,
    SpeedVector wind = SpeedVector::Zero())
{
  return GlideState(GeoVector(distance, Angle::Degrees(bearing_deg)), 1000,
                    1000 + altitude_difference, wind);
}

GlideResult
Solve(double mc, const GlideState &state)
{
  return MacCreadySolve(SETTINGS, GlidePolar(mc), state);
}

void
ExpectAllZero(const GlideResult &r)
{
  EXPECT_DOUBLE_EQ(r.height_climb, 0);
  EXPECT_DOUBLE_EQ(r.height_glide, 0);
  EXPECT_DOUBLE_EQ(r.time_elapsed, 0);
  EXPECT_DOUBLE_EQ(r.time_virtual, 0);
  EXPECT_DOUBLE_EQ(r.pure_glide_height, 0);
}

} // namespace

TEST(GlideState, GroundSpeedAndDrift)
{
  const auto north = [](double wind_from_deg, double speed) {
    return GlideState(GeoVector(1000, Angle::Zero()), 0, 100,
                      SpeedVector(Angle::Degrees(wind_from_deg), speed));
  };

  EXPECT_DOUBLE_EQ(Leg(1000, 0, 0).CalcAverageSpeed(30), 30);
  EXPECT_NEAR(north(0, 10).head_wind, 10, 1e-12);
  EXPECT_NEAR(north(0, 10).CalcAverageSpeed(30), 20, 1e-9);
  EXPECT_NEAR(north(180, 10).CalcAverageSpeed(30), 40, 1e-9);
  EXPECT_NEAR(north(90, 10).CalcAverageSpeed(30), std::sqrt(800.), 1e-9);
  EXPECT_DOUBLE_EQ(north(90, 40).CalcAverageSpeed(30), -1);
  EXPECT_LT(north(0, 40).CalcAverageSpeed(30), 0);

  // no wind, or a wind that is not positive: the leg as it is
  const GlideState calm = north(0, -5);
  EXPECT_DOUBLE_EQ(calm.head_wind, 0);
  EXPECT_DOUBLE_EQ(calm.wind.norm, 0);
  EXPECT_DOUBLE_EQ(calm.DriftedDistance(100), 1000);

  // 100 s of a 5 m/s wind from the east carry the glider 500 m west of its track
  EXPECT_NEAR(north(90, 5).DriftedDistance(100), std::hypot(1000., 500.), 1e-6);
  // ... and a tail wind brings the goal nearer
  EXPECT_NEAR(north(180, 5).DriftedDistance(100), 500, 1e-6);
}

TEST(MacCready, VerticalCases)
{
  // at or above the arrival altitude: nothing to do
  GlideResult r = Solve(1, Leg(0, 0, 50));
  EXPECT_EQ(r.validity, Validity::Valid);
  ExpectAllZero(r);
  EXPECT_TRUE(r.IsFinalGlide());

  // 5 m below at mc 1: climb 5 m in 5 s
  r = Solve(1, Leg(0, 0, -5));
  EXPECT_EQ(r.validity, Validity::Valid);
  EXPECT_DOUBLE_EQ(r.height_climb, 5);
  EXPECT_NEAR(r.time_elapsed, 5, 1e-12);
  EXPECT_DOUBLE_EQ(r.height_glide, 0);
  EXPECT_FALSE(r.IsFinalGlide());

  // climbing in a 5 m/s wind costs the flight back upwind
  r = Solve(2, Leg(0, 0, -10, SpeedVector(Angle::Zero(), 5)));
  EXPECT_EQ(r.validity, Validity::Valid);
  EXPECT_DOUBLE_EQ(r.height_climb, 10);
  EXPECT_NEAR(r.time_elapsed, 5.8475, 0.0001);

  EXPECT_EQ(Solve(0.1, Leg(0, 0, -10, SpeedVector(Angle::Zero(), 5))).validity,
            Validity::MacCreadyTooLow);
  EXPECT_EQ(Solve(0, Leg(0, 0, -10)).validity, Validity::MacCreadyTooLow);
  EXPECT_EQ(Solve(1, Leg(0, 0, -10, SpeedVector(Angle::Zero(), 50))).validity,
            Validity::WindTooStrong);
}

TEST(MacCready, FinalGlide)
{
  // 10 km at mc 1, 1000 m above the arrival altitude, still air
  const GlideResult r = Solve(1, Leg(10000, 45, 1000));
  EXPECT_EQ(r.validity, Validity::Valid);
  EXPECT_TRUE(r.IsFinalGlide());
  EXPECT_NEAR(r.v_opt, 44.1781, 0.0001);
  EXPECT_DOUBLE_EQ(r.vector.distance, 10000);
  EXPECT_NEAR(r.time_elapsed, 226.357, 0.001);
  EXPECT_NEAR(r.height_glide, 256.292, 0.001);
  EXPECT_NEAR(r.altitude_difference, 743.708, 0.001);
  EXPECT_NEAR(r.time_virtual, 256.292, 0.001);
  EXPECT_DOUBLE_EQ(r.height_climb, 0);
  EXPECT_NEAR(r.pure_glide_height, 256.292, 0.001);
  EXPECT_NEAR(r.pure_glide_altitude_difference, 743.708, 0.001);
  EXPECT_DOUBLE_EQ(r.min_arrival_altitude, 1000);
}

TEST(MacCready, GlideThenClimb)
{
  // 100 km with 500 m: 19.5 km of glide, the rest in cruise-climb cycles at 20.72 m/s
  const GlideResult r = Solve(1, Leg(100000, 0, 500));
  EXPECT_EQ(r.validity, Validity::Valid);
  EXPECT_FALSE(r.IsFinalGlide());
  EXPECT_DOUBLE_EQ(r.vector.distance, 100000);
  EXPECT_NEAR(r.height_climb, 2062.92, 0.01);
  EXPECT_NEAR(r.height_glide, 2562.92, 0.01);
  EXPECT_NEAR(r.time_elapsed, 4326.48, 0.01);
  EXPECT_NEAR(r.altitude_difference, -2062.92, 0.01);
  // climbed height makes up what is missing
  EXPECT_NEAR(r.altitude_difference + r.height_climb, 0, 1e-6);

  // below the arrival altitude with a cross wind: climb first while drifting
  const GlideResult c = Solve(1, Leg(10000, 90, -100, SpeedVector(Angle::Zero(), 5)));
  EXPECT_EQ(c.validity, Validity::Valid);
  EXPECT_NEAR(c.time_elapsed, 597.969, 0.001);
  EXPECT_NEAR(c.height_climb, 364.427, 0.001);
  EXPECT_NEAR(c.height_glide, 264.427, 0.001);
  EXPECT_NEAR(c.altitude_difference, -364.427, 0.001);
  EXPECT_NEAR(c.pure_glide_height, 257.949, 0.001);
  EXPECT_NEAR(c.effective_wind_speed, 5 * 2.132247, 1e-5);
}

TEST(MacCready, WindTooStrong)
{
  const SpeedVector gale(Angle::Zero(), 80);
  for (double mc : {0., 1.}) {
    const GlideResult r = Solve(mc, Leg(10000, 0, 1000, gale));
    EXPECT_EQ(r.validity, Validity::WindTooStrong) << mc;
    EXPECT_DOUBLE_EQ(r.vector.distance, 0) << mc;
    EXPECT_FALSE(r.IsFinalGlide());
  }

  // 50 m/s beats the MacCready speed of mc 1 but not every speed of the polar
  EXPECT_EQ(Solve(1, Leg(10000, 0, 1000, SpeedVector(Angle::Zero(), 50))).validity,
            Validity::WindTooStrong);
  EXPECT_EQ(Solve(0, Leg(10000, 0, 5000, SpeedVector(Angle::Zero(), 50))).validity,
            Validity::Valid);
}

TEST(MacCready, HeadWindAtMacCreadyZero)
{
  // 50 km into a 10 m/s head wind: faster than the still-air best glide (35.007 m/s)
  const GlideResult r = Solve(0, Leg(50000, 0, 2000, SpeedVector(Angle::Zero(), 10)));
  EXPECT_EQ(r.validity, Validity::Valid);
  EXPECT_TRUE(r.IsFinalGlide());
  EXPECT_GT(r.v_opt, 35.1);
  EXPECT_NEAR(r.v_opt, 38.150, 0.005);
  EXPECT_NEAR(r.height_glide, 1583.20, 0.05);
  EXPECT_NEAR(r.altitude_difference, 2000 - 1583.20, 0.05);
  EXPECT_NEAR(r.head_wind, 10, 1e-9);

  // still air: the best-glide speed
  const GlideResult calm = Solve(0, Leg(50000, 0, 2000));
  EXPECT_NEAR(calm.v_opt, 35.007, 0.005);
  EXPECT_NEAR(calm.height_glide, 50000 / 43.4641, 0.05);

  // too low: no partial glide at mc 0, the height just goes negative
  const GlideResult low = Solve(0, Leg(50000, 0, 500));
  EXPECT_EQ(low.validity, Validity::Valid);
  EXPECT_DOUBLE_EQ(low.vector.distance, 50000);
  EXPECT_LT(low.altitude_difference, 0);
  EXPECT_FALSE(low.IsFinalGlide());
}

TEST(MacCready, InvalidPolar)
{
  const GlidePolar invalid = GlidePolar::Invalid();
  const MacCready solver(SETTINGS, invalid);
  for (const GlideResult &r : {solver.Solve(Leg(10000, 0, 500)),
                               solver.SolveStraight(Leg(10000, 0, 500))}) {
    EXPECT_EQ(r.validity, Validity::NotSolved);
    ExpectAllZero(r);
    EXPECT_DOUBLE_EQ(r.vector.distance, 0);
    EXPECT_DOUBLE_EQ(r.altitude_difference, 0);
    EXPECT_DOUBLE_EQ(r.v_opt, 0);
  }
}

TEST(MacCready, StraightAndSink)
{
  const GlidePolar polar(1);
  const MacCready solver(SETTINGS, polar);

  // no climbing whatever the height
  const GlideResult r = solver.SolveStraight(Leg(100000, 0, 500));
  EXPECT_EQ(r.validity, Validity::Valid);
  EXPECT_DOUBLE_EQ(r.vector.distance, 100000);
  EXPECT_DOUBLE_EQ(r.height_climb, 0);
  EXPECT_NEAR(r.height_glide, 100000 / 39.01807, 0.01);
  EXPECT_NEAR(r.altitude_difference, 500 - 100000 / 39.01807, 0.01);

  const GlideResult s = solver.SolveSink(Leg(10000, 0, 1000), 2);
  EXPECT_NEAR(s.height_glide, 2 * 10000 / 44.17810, 0.001);

  // reachability is judged at mc 0
  EXPECT_TRUE(polar.IsReachable(Leg(10000, 0, 231)));
  EXPECT_FALSE(polar.IsReachable(Leg(10000, 0, 229)));
  EXPECT_FALSE(polar.IsReachable(Leg(10000, 0, 5000, SpeedVector(Angle::Zero(), 80))));
}

TEST(GlideResult, AddKeepsTheWorstValidity)
{
  GlideResult total = Solve(1, Leg(10000, 0, 1000));
  const GlideResult second = Solve(1, Leg(20000, 0, 0));
  const double glide1 = total.height_glide, glide2 = second.height_glide;
  ASSERT_EQ(second.validity, Validity::Valid);

  total.Add(second);
  EXPECT_EQ(total.validity, Validity::Valid);
  EXPECT_DOUBLE_EQ(total.vector.distance, 30000);
  EXPECT_NEAR(total.height_glide, glide1 + glide2, 1e-9);
  // both legs arrive at 1000 m: the second leg's glide comes off the height left
  EXPECT_NEAR(total.altitude_difference, 1000 - glide1 - glide2, 1e-6);

  GlideResult windy = Solve(1, Leg(10000, 0, 1000));
  windy.Add(Solve(1, Leg(5000, 0, 1000, SpeedVector(Angle::Zero(), 80))));
  EXPECT_EQ(windy.validity, Validity::WindTooStrong);
  EXPECT_DOUBLE_EQ(windy.vector.distance, 10000);

  GlideResult windy2 = Solve(1, Leg(5000, 0, 1000, SpeedVector(Angle::Zero(), 80)));
  windy2.Add(Solve(1, Leg(10000, 0, 1000)));
  EXPECT_EQ(windy2.validity, Validity::WindTooStrong);
  EXPECT_DOUBLE_EQ(windy2.vector.distance, 10000);

  GlideResult unsolved;
  unsolved.Reset();
  GlideResult valid = Solve(1, Leg(10000, 0, 1000));
  valid.Add(unsolved);
  EXPECT_EQ(valid.validity, Validity::NotSolved);
  EXPECT_DOUBLE_EQ(valid.vector.distance, 10000);
}

TEST(GlideResult, CruiseBearingTurnsIntoTheWind)
{
  // flying north in a 10 m/s wind from the west
  GlideResult r = Solve(1, Leg(10000, 0, 1000, SpeedVector(Angle::Degrees(270), 10)));
  ASSERT_TRUE(r.IsOk());
  r.CalcCruiseBearing();
  EXPECT_NEAR(r.cruise_track_bearing.Radians(), -0.114168, 1e-6);

  GlideResult calm = Solve(1, Leg(10000, 30, 1000));
  calm.CalcCruiseBearing();
  EXPECT_DOUBLE_EQ(calm.cruise_track_bearing.Radians(), Angle::Degrees(30).Radians());

  // a drift faster than the airspeed gives the steepest heading, not NaN
  GlideResult gale = Solve(1, Leg(0, 0, -10, SpeedVector(Angle::Degrees(270), 30)));
  gale.vector.distance = 1000;
  gale.v_opt = 10;
  gale.effective_wind_speed = 30;
  gale.validity = Validity::Valid;
  gale.CalcCruiseBearing();
  EXPECT_NEAR(gale.cruise_track_bearing.Radians(), -std::numbers::pi / 4, 1e-9);
}
