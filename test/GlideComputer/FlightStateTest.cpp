#include "GlideComputer/FlightPhaseDetector.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

namespace {

const GeoPoint FIELD = GeoPoint::FromDegrees(7, 51);

/** Take-off speed 10 m/s: no polar. */
ComputerSettings
NoPolarSettings() noexcept
{
  ComputerSettings settings;
  settings.polar.glide_polar_task = GlidePolar::Invalid();
  return settings;
}

/** Feeds one record at a time to a detector directly. */
struct Detector {
  FlightPhaseDetector detector;
  DerivedInfo calculated;
  double time = 1000;

  void Fix(double speed, double altitude = 200, int enl = -1) {
    MoreData basic;
    basic.Reset();
    time += 1;
    StampReplayRecord(basic, time);
    basic.SetTimeOfDay(time);
    basic.location = FIELD;
    basic.location_available.Update(time);
    basic.gps_altitude = altitude;
    basic.gps_altitude_available.Update(time);
    basic.ground_speed = speed;
    basic.ground_speed_available.Update(time);
    if (enl >= 0) {
      basic.engine_noise_level = unsigned(enl);
      basic.engine_noise_level_available.Update(time);
    }
    detector.Compute(10, basic, calculated, calculated.flight);
  }
};

} // namespace

TEST(FlightState, TakeOffAfterTenSecondsOfRolling)
{
  ReplayRig rig(NoPolarSettings());
  SyntheticFlight flight(FIELD, 200, 36000);
  flight.Stand(20);
  for (const auto &r : flight.records)
    rig.Feed(r);
  EXPECT_FALSE(rig.Calculated().flight.flying);
  EXPECT_TRUE(rig.Calculated().flight.on_ground);

  const double first_moving = flight.GetTime() + 1;
  flight.records.clear();
  flight.GroundRoll(10, 15);

  for (unsigned i = 0; i < 9; ++i) {
    rig.Feed(flight.records[i]);
    EXPECT_FALSE(rig.Calculated().flight.flying) << i;
  }

  rig.Feed(flight.records[9]);
  const FlyingState &f = rig.Calculated().flight;
  EXPECT_TRUE(f.flying);
  EXPECT_FALSE(f.on_ground);
  EXPECT_DOUBLE_EQ(f.takeoff_time, first_moving);
  EXPECT_DOUBLE_EQ(f.release_time, -1);
  EXPECT_DOUBLE_EQ(f.landing_time, -1);
}

TEST(FlightState, SlowClimbStaysFlyingSlowSinkLands)
{
  ReplayRig rig(NoPolarSettings());
  SyntheticFlight flight(FIELD, 200, 36000);
  flight.Stand(20).GroundRoll(15, 15);
  /* circling in a strong wind: slow over the ground, but climbing */
  flight.Move(90, 3, 1);
  for (const auto &r : flight.records)
    rig.Feed(r);
  EXPECT_TRUE(rig.Calculated().flight.flying);

  const double sink_start = flight.GetTime();
  flight.records.clear();
  flight.Move(90, 3, -1);
  double landed_at = -1;
  for (const auto &r : flight.records) {
    rig.Feed(r);
    if (landed_at < 0 && !rig.Calculated().flight.flying)
      landed_at = r.time;
  }

  ASSERT_GT(landed_at, sink_start);
  /* the climb counter runs down (20 s), then at most 30 s of moving clock */
  EXPECT_LE(landed_at - sink_start, 60);
  const FlyingState &f = rig.Calculated().flight;
  EXPECT_LE(f.landing_time, landed_at);
  EXPECT_TRUE(f.landing_location.IsValid());
  EXPECT_NEAR(f.flight_time, f.landing_time - f.takeoff_time, 1e-9);
}

TEST(FlightState, HighAboveTerrainCountsAsMoving)
{
  Detector d;
  d.calculated.altitude_agl = 300;
  d.calculated.altitude_agl_valid = true;
  for (unsigned i = 0; i < 11; ++i)
    d.Fix(0);
  EXPECT_TRUE(d.calculated.flight.flying);

  Detector low;
  low.calculated.altitude_agl = 299;
  low.calculated.altitude_agl_valid = true;
  for (unsigned i = 0; i < 30; ++i)
    low.Fix(0);
  EXPECT_FALSE(low.calculated.flight.flying);
  EXPECT_TRUE(low.calculated.flight.on_ground);
}

TEST(FlightState, ReleaseAtTheTopOfTheTow)
{
  ReplayRig rig(NoPolarSettings());
  SyntheticFlight flight(FIELD, 200, 36000);
  flight.Stand(20).GroundRoll(10, 25).AeroTow(60, 30, 10);
  const double top_time = flight.GetTime();
  const double top_altitude = flight.GetAltitude();
  flight.Glide(30, 25, 1);

  for (const auto &r : flight.records)
    rig.Feed(r);

  const FlyingState &f = rig.Calculated().flight;
  ASSERT_TRUE(f.flying);
  EXPECT_NEAR(f.release_time, top_time, 1);
  EXPECT_TRUE(f.release_location.IsValid());
  EXPECT_GE(top_altitude - f.takeoff_altitude, 599);
  /* the farthest point from the release is tracked after it */
  EXPECT_GT(f.far_distance, 0);
}

TEST(FlightState, EngineNoiseDetection)
{
  Detector d;
  d.calculated.altitude_agl = 500;
  d.calculated.altitude_agl_valid = true;
  for (unsigned i = 0; i < 15; ++i)
    d.Fix(30, 500, 100);
  ASSERT_TRUE(d.calculated.flight.flying);
  EXPECT_FALSE(d.calculated.flight.powered);

  struct Phase {
    int enl;
    bool powered;
  };
  /* 351..500 changes neither candidate */
  static constexpr Phase phases[] = {
    {600, true}, {400, true}, {351, true}, {500, true}, {350, false}, {450, false},
  };

  for (const Phase &p : phases) {
    SCOPED_TRACE(p.enl);
    const double start = d.time + 1;
    for (unsigned i = 0; i < 40; ++i)
      d.Fix(30, 500, p.enl);
    EXPECT_EQ(d.calculated.flight.powered, p.powered);
    if (p.enl >= 501) {
      EXPECT_DOUBLE_EQ(d.calculated.flight.power_on_time, start);
    } else if (p.enl <= 350) {
      EXPECT_DOUBLE_EQ(d.calculated.flight.power_off_time, start);
    }
  }
}

TEST(FlightState, ClockJumpingBackResets)
{
  ReplayRig rig(NoPolarSettings());
  SyntheticFlight flight(FIELD, 200, 36000);
  flight.Stand(20).GroundRoll(20, 25);
  for (const auto &r : flight.records)
    rig.Feed(r);
  ASSERT_TRUE(rig.Calculated().flight.flying);

  /* back by 200 s */
  SyntheticFlight again(FIELD, 200, flight.GetTime() - 201);
  again.GroundRoll(1, 25);
  rig.Feed(again.records.front());
  EXPECT_FALSE(rig.Calculated().flight.flying);
  EXPECT_DOUBLE_EQ(rig.Calculated().flight.takeoff_time, -1);

  /* a small step back (a replay's jitter) changes nothing */
  ReplayRig rig2(NoPolarSettings());
  for (const auto &r : flight.records)
    rig2.Feed(r);
  SyntheticFlight jitter(FIELD, 200, flight.GetTime() - 21);
  jitter.GroundRoll(1, 25);
  rig2.Feed(jitter.records.front());
  EXPECT_TRUE(rig2.Calculated().flight.flying);
}

TEST(FlightState, FinishClosesAFlightEndingOnTheGround)
{
  Detector d;
  for (unsigned i = 0; i < 20; ++i)
    d.Fix(30);
  ASSERT_TRUE(d.calculated.flight.flying);
  for (unsigned i = 0; i < 6; ++i)
    d.Fix(0);
  ASSERT_TRUE(d.calculated.flight.flying);

  d.detector.Finish(d.calculated.flight, d.time);
  EXPECT_FALSE(d.calculated.flight.flying);
  EXPECT_DOUBLE_EQ(d.calculated.flight.landing_time, d.time - 5);
}
