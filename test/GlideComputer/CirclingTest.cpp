#include "support/ReplayHarness.hpp"
#include "GlideComputer/Circling/CirclingDetector.hpp"
#include "FlightData/CirclingInfo.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

/** Drives the mode machine with smoothed turn rates, one fix a second. */
struct ModeRig {
  CirclingDetector detector;
  CirclingInfo circling;
  MoreData basic;
  FlyingState flight;
  ComputerSettings settings;
  double time = 1000;

  ModeRig() {
    circling.Reset();
    basic.Reset();
    flight.Reset();
    flight.flying = true;
  }

  /** @p seconds fixes at @p rate deg/s; altitude rising by @p climb. */
  void Turn(unsigned seconds, double rate, double climb = 0) {
    for (unsigned i = 0; i < seconds; ++i) {
      time += 1;
      basic.clock = time;
      basic.SetTimeOfDay(time);
      basic.location = GeoPoint::FromDegrees(7.5, 46.5 + time * 1e-5);
      basic.location_available.Update(time);
      basic.nav_altitude += climb;
      circling.turn_rate_smoothed = rate * Angle::kDegreesToRadians;
      detector.UpdateMode(circling, basic, flight, settings.circling);
    }
  }
};

} // namespace

TEST(Circling, ModeMachine)
{
  const struct Case {
    const char *name;
    std::vector<std::pair<unsigned, double>> phases;  /* seconds, deg/s */
    bool circling;
    CirclingMode mode;
  } cases[] = {
    {"3 deg/s never starts a climb", {{2, 0}, {120, 3}}, false, CirclingMode::CRUISE},
    {"5 deg/s under the delay", {{2, 0}, {15, 5}}, false, CirclingMode::POSSIBLE_CLIMB},
    {"5 deg/s beyond the delay", {{2, 0}, {17, 5}}, true, CirclingMode::CLIMB},
    {"a straight fix in a thermal", {{2, 0}, {30, 20}, {1, 0}, {3, 20}}, true, CirclingMode::CLIMB},
    {"straight under the delay", {{2, 0}, {30, 20}, {10, 0}}, true, CirclingMode::POSSIBLE_CRUISE},
    {"straight beyond the delay", {{2, 0}, {30, 20}, {12, 0}}, false, CirclingMode::CRUISE},
  };

  for (const Case &c : cases) {
    ModeRig rig;
    for (const auto &[seconds, rate] : c.phases)
      rig.Turn(seconds, rate);
    EXPECT_EQ(rig.circling.circling, c.circling) << c.name;
    EXPECT_EQ(rig.circling.turn_mode, c.mode) << c.name;
  }
}

/* A landing ends the circling mode, however the flight ended. */
TEST(Circling, LandingEndsCircling)
{
  for (const double last_rate : {20., 0.}) {
    ModeRig rig;
    rig.Turn(2, 0);
    rig.Turn(30, 20);
    rig.Turn(2, last_rate);
    ASSERT_TRUE(rig.circling.circling);
    rig.flight.flying = false;
    rig.Turn(1, last_rate);
    EXPECT_FALSE(rig.circling.circling);
    EXPECT_FALSE(rig.circling.turning);
    EXPECT_EQ(rig.circling.turn_mode, CirclingMode::CRUISE);
  }
}

TEST(Circling, ClimbAndCruiseStartWhereTheTurnChanged)
{
  ModeRig rig;
  rig.basic.nav_altitude = 1000;
  rig.Turn(5, 0);
  const double turning_began = rig.time + 1;
  rig.Turn(40, 20, 1);
  ASSERT_TRUE(rig.circling.circling);
  EXPECT_DOUBLE_EQ(rig.circling.climb_start_time, turning_began);
  EXPECT_DOUBLE_EQ(rig.circling.climb_start_altitude, 1001);

  const double straight_began = rig.time + 1;
  rig.Turn(15, 0);
  ASSERT_FALSE(rig.circling.circling);
  EXPECT_DOUBLE_EQ(rig.circling.cruise_start_time, straight_began);
}

TEST(Circling, ExternalSwitchOnlyOutsideReplays)
{
  for (const bool replay : {false, true}) {
    ModeRig rig;
    rig.settings.circling.speed_command_switch = SpeedCommandSwitch::EXTERNAL_TRIGGER;
    rig.basic.gps.replay = replay;
    rig.basic.switch_state.flight_mode = SwitchState::FlightMode::CIRCLING;
    rig.Turn(3, 0);
    EXPECT_EQ(rig.circling.circling, !replay) << "replay " << replay;

    /* a replay goes by its turn rate */
    rig.Turn(20, 10);
    EXPECT_TRUE(rig.circling.circling);
    rig.basic.switch_state.flight_mode = SwitchState::FlightMode::CRUISE;
    rig.Turn(2, 10);
    EXPECT_EQ(rig.circling.circling, replay) << "replay " << replay;
  }
}

TEST(Circling, ClimbSharesWaitForCountedTime)
{
  CirclingDetector detector;
  CirclingInfo c;
  c.Reset();
  MoreData basic;
  basic.Reset();
  FlyingState flight;
  flight.Reset();
  flight.flying = true;

  basic.SetTimeOfDay(100);
  basic.brutto_vario = 1;
  basic.brutto_vario_available.Update(basic.clock);
  detector.UpdateClimbShares(basic, flight, c);
  EXPECT_DOUBLE_EQ(c.circling_percentage, -1);
  EXPECT_DOUBLE_EQ(c.noncircling_climb_percentage, -1);

  basic.SetTimeOfDay(101);
  detector.UpdateClimbShares(basic, flight, c);
  EXPECT_DOUBLE_EQ(c.circling_percentage, 0);
  EXPECT_DOUBLE_EQ(c.noncircling_climb_percentage, 100);

  c.circling = c.turning = true;
  basic.SetTimeOfDay(104);
  detector.UpdateClimbShares(basic, flight, c);
  EXPECT_DOUBLE_EQ(c.circling_percentage, 75);
  EXPECT_DOUBLE_EQ(c.circling_climb_percentage, 75);
  EXPECT_DOUBLE_EQ(c.total_height_gain, 3);
}

namespace {

/** Take-off, tow and a straight glide, then what the test adds. */
SyntheticFlight
Airborne(SpeedVector wind = SpeedVector::Zero())
{
  SyntheticFlight f(GeoPoint::FromDegrees(7.5, 46.5), 500, 36000);
  f.Wind(wind);
  f.Stand(5).GroundRoll(10, 25).AeroTow(30, 30, 5);
  f.Glide(30, 25, 1);
  return f;
}

struct Thermal {
  OneClimbInfo last;
  double climb_start_altitude;
  double altitude_at_climb_start;
  /** when the climb ended */
  double energy_height;
  bool circled;
};

Thermal
FlyThermal(unsigned seconds, SpeedVector wind)
{
  SyntheticFlight f = Airborne(wind);
  f.Circle(seconds, 25, 20, 2).Glide(40, 25, 1);

  ReplayRig rig;
  Thermal t{};
  std::vector<std::pair<double, double>> altitudes;
  for (const auto &r : f.records) {
    rig.Feed(r);
    altitudes.emplace_back(r.time, r.gps_altitude);
    t.circled |= rig.Calculated().circling.circling;
    if (rig.Calculated().circling.circling_changed)
      t.energy_height = rig.Basic().energy_height;
  }

  t.last = rig.Calculated().last_thermal;
  t.climb_start_altitude = rig.Calculated().circling.climb_start_altitude;
  for (const auto &[time, h] : altitudes)
    if (time == rig.Calculated().circling.climb_start_time)
      t.altitude_at_climb_start = h;
  return t;
}

} // namespace

TEST(Circling, OnlyLongClimbsBecomeTheLastThermal)
{
  const SpeedVector wind(Angle::Degrees(270), 8);

  const Thermal short_one = FlyThermal(36, wind);
  EXPECT_TRUE(short_one.circled);
  EXPECT_FALSE(short_one.last.IsDefined()) << short_one.last.duration;

  const Thermal long_one = FlyThermal(60, wind);
  ASSERT_TRUE(long_one.last.IsDefined());
  EXPECT_GE(long_one.last.duration, 45);
  EXPECT_GT(long_one.last.gain, 100);
  EXPECT_NEAR(long_one.last.lift_rate, 2, 0.5);

  /* the start altitude is where the climb began, without the energy
     height of the airspeed (known from the wind by then) a second time */
  EXPECT_GT(long_one.energy_height, 10);
  EXPECT_DOUBLE_EQ(long_one.last.start_altitude, long_one.climb_start_altitude);
  EXPECT_NEAR(long_one.last.start_altitude, long_one.altitude_at_climb_start, 0.01);
}
