#include "GlideComputer/AirData.hpp"
#include "GlideComputer/BasicComputer.hpp"
#include "FlightData/CirclingInfo.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "GlideComputer/GlideRatioCalculator.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double CLOCK = 100;

MoreData
MakeRecord() noexcept
{
  MoreData basic;
  basic.Reset();
  basic.clock = CLOCK;
  basic.alive.Update(CLOCK);
  return basic;
}

ComputerSettings
SettingsWithQNH(double qnh) noexcept
{
  ComputerSettings settings;
  if (qnh > 0) {
    settings.pressure = AtmosphericPressure::HectoPascal(qnh);
    settings.pressure_available.Update(1);
  } else
    settings.pressure_available.Clear();
  settings.nav_baro_altitude_enabled = true;
  return settings;
}

struct Fill {
  BasicComputer computer;
  MoreData last_any, last_fix;
  DerivedInfo calculated;
  CirclingInfo circling;

  Fill() noexcept {
    last_any.Reset();
    last_fix.Reset();
    circling.Reset();
  }

  void operator()(MoreData &basic, const ComputerSettings &settings) {
    FillPressures(basic, settings);
    computer.FillBasic(basic, last_any, last_fix, calculated, circling, 0,
                       settings);
  }
};

} // namespace

TEST(AirData, PressuresAltitudesAndAirspeedFromPressure)
{
  struct Case {
    const char *name;
    double qnh;             // 0 = none set
    double pitot_above;     // hPa above static; < 0 = no pitot
    bool baro_expected;
    int baro_vs_pressure;   // sign of baro - pressure altitude
    bool airspeed_expected;
  };

  static constexpr Case cases[] = {
    {"standard QNH", 1013.25, -1, true, 0, false},
    {"high QNH", 1030, -1, true, +1, false},
    {"low QNH", 990, -1, true, -1, false},
    {"QNH 50 is ignored", 50, -1, false, 0, false},
    {"no QNH", 0, -1, false, 0, false},
    {"pitot 0.25 hPa above static", 1013.25, 0.25, true, 0, false},
    {"pitot 0.31 hPa above static", 1013.25, 0.31, true, 0, true},
    {"pitot 10 hPa above static", 1013.25, 10, true, 0, true},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MoreData basic = MakeRecord();
    basic.static_pressure = AtmosphericPressure::HectoPascal(900);
    basic.static_pressure_available.Update(CLOCK);
    if (c.pitot_above >= 0) {
      basic.pitot_pressure = AtmosphericPressure::HectoPascal(900 + c.pitot_above);
      basic.pitot_pressure_available.Update(CLOCK);
    }

    Fill fill;
    fill(basic, SettingsWithQNH(c.qnh));

    ASSERT_TRUE(basic.pressure_altitude_available);
    EXPECT_NEAR(basic.pressure_altitude, 988.5, 2);
    EXPECT_EQ(bool(basic.baro_altitude_available), c.baro_expected);
    if (c.baro_expected) {
      const double d = basic.baro_altitude - basic.pressure_altitude;
      if (c.baro_vs_pressure == 0)
        EXPECT_NEAR(d, 0, 0.01);
      else
        EXPECT_GT(d * c.baro_vs_pressure, 50);
      EXPECT_DOUBLE_EQ(basic.nav_altitude, basic.baro_altitude);
    }

    EXPECT_EQ(bool(basic.airspeed_available), c.airspeed_expected);
    if (c.airspeed_expected) {
      EXPECT_TRUE(basic.airspeed_real);
      EXPECT_NEAR(basic.indicated_airspeed,
                  std::sqrt(c.pitot_above * 100 * 2 / 1.225), 1e-6);
      EXPECT_GT(basic.true_airspeed, basic.indicated_airspeed);
    }
  }
}

TEST(AirData, PressureAltitudeAndBaroAltitudeSources)
{
  /* a pressure altitude alone gives the static pressure; a barometric
     altitude alone with a QNH gives both */
  MoreData a = MakeRecord();
  a.pressure_altitude = 1000;
  a.pressure_altitude_available.Update(CLOCK);
  Fill()(a, SettingsWithQNH(1013.25));
  ASSERT_TRUE(a.static_pressure_available);
  EXPECT_NEAR(a.static_pressure.GetHectoPascal(), 898.7, 0.5);
  EXPECT_NEAR(a.baro_altitude, 1000, 0.01);

  MoreData b = MakeRecord();
  b.baro_altitude = 1000;
  b.baro_altitude_available.Update(CLOCK);
  Fill()(b, SettingsWithQNH(1030));
  ASSERT_TRUE(b.pressure_altitude_available);
  EXPECT_LT(b.pressure_altitude, 1000 - 100);
  EXPECT_NEAR(b.baro_altitude, 1000, 1e-9);
}

TEST(AirData, WindTriangleAirspeedOnlyWhileFlyingWithWind)
{
  struct Case {
    bool flying, wind;
    bool expected;
  };
  static constexpr Case cases[] = {
    {true, true, true}, {false, true, false}, {true, false, false},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "flying " << c.flying << " wind " << c.wind);
    MoreData basic = MakeRecord();
    basic.gps_altitude = 1000;
    basic.gps_altitude_available.Update(CLOCK);
    basic.ground_speed = 20;
    basic.ground_speed_available.Update(CLOCK);
    basic.track = Angle::Zero();
    basic.track_available.Update(CLOCK);

    Fill fill;
    fill.calculated.flight.flying = c.flying;
    if (c.wind) {
      /* head wind from the north */
      fill.calculated.wind = SpeedVector(Angle::Zero(), 10);
      fill.calculated.wind_available.Update(CLOCK);
    }
    fill(basic, SettingsWithQNH(0));

    EXPECT_EQ(bool(basic.airspeed_available), c.expected);
    if (c.expected) {
      EXPECT_FALSE(basic.airspeed_real);
      EXPECT_NEAR(basic.true_airspeed, 30, 1e-9);
      EXPECT_LT(basic.indicated_airspeed, basic.true_airspeed);
      EXPECT_NEAR(basic.attitude.heading.Degrees(), 0, 1e-6);
    }
  }
}

TEST(AirData, EstimatedLoadFactorStaysWithinSailplaneLimits)
{
  struct Case {
    const char *name;
    double turn_rate;        // rad/s
    double measured;         // < 0 = none
    double expected;
  };
  const double level_turn_45 = 9.81 / 30;
  const Case cases[] = {
    {"straight", 0, -1, 1},
    {"45 degree bank", level_turn_45, -1, std::sqrt(2.)},
    {"180 degree heading glitch", std::numbers::pi, -1, 5},
    {"huge glitch", 100 * std::numbers::pi, -1, 5},
    {"measured value kept", std::numbers::pi, 7.5, 7.5},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MoreData basic = MakeRecord();
    basic.gps_altitude = 1000;
    basic.gps_altitude_available.Update(CLOCK);
    basic.ground_speed = 30;
    basic.ground_speed_available.Update(CLOCK);
    basic.ProvideTrueAirspeed(30);
    if (c.measured >= 0) {
      basic.acceleration.available = true;
      basic.acceleration.real = true;
      basic.acceleration.g_load = c.measured;
    }

    Fill fill;
    fill.calculated.flight.flying = true;
    fill.circling.turn_rate_heading = c.turn_rate;
    fill(basic, SettingsWithQNH(0));

    ASSERT_TRUE(basic.acceleration.available);
    EXPECT_NEAR(basic.acceleration.g_load, c.expected, 1e-6);
    EXPECT_TRUE(std::isfinite(basic.netto_vario));
  }
}

TEST(AirData, GlideRatioSmoothing)
{
  struct Case {
    const char *name;
    double previous, distance, height_lost, k;
    double expected;
  };
  static constexpr Case cases[] = {
    {"first sample", 999, 400, 10, 0.1, 40},
    {"steady", 40, 400, 10, 0.1, 40},
    {"towards 40 by a tenth", 20, 400, 10, 0.1, 1 / (0.1 / 40 + 0.9 / 20)},
    {"climbing", 999, 400, -10, 0.1, -40},
    {"level", 999, 400, 0, 0.1, 999},
    {"steeper than 1:1", 999, 10, 20, 0.1, 1},
    {"climbing steeper than 1:1", 999, 10, -20, 0.1, -1},
    {"flatter than 999", 999, 100000, 1, 0.1, 999},
    {"no distance keeps previous", 25, 0, 10, 0.1, 25},
    {"previous 0 counts as none", 0, 400, 10, 0.1, 40},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const double r = GlideRatio(c.previous, c.distance, c.height_lost, c.k);
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_NEAR(r, c.expected, 1e-9);
  }
}

TEST(AirData, CurrentGlideRatioConvergesOnStraightFlight)
{
  ComputerSettings settings;
  ReplayRig rig(settings);

  /* first 1:20, then 40 m/s over the ground and 1 m/s down: 10 m lost
     per 400 m */
  SyntheticFlight first(GeoPoint::FromDegrees(7, 51), 1000, 36000);
  first.Stand(1).Move(30, 40, -2);
  for (const auto &record : first.records)
    rig.Feed(record);
  EXPECT_NEAR(rig.Calculated().gr, 20, 0.01);

  SyntheticFlight second(rig.Basic().location, rig.Basic().gps_altitude,
                         rig.Basic().time);
  second.Move(60, 40, -1);

  double previous = rig.Calculated().gr;
  for (const auto &record : second.records) {
    rig.Feed(record);
    const double gr = rig.Calculated().gr;
    /* each fix moves a tenth of the way (in gradient) */
    EXPECT_NEAR(1 / gr, 0.1 / 40 + 0.9 / previous, 1e-4);
    EXPECT_GT(gr, previous);
    previous = gr;
  }
  EXPECT_NEAR(previous, 40, 0.5);
}

TEST(AirData, AutoQNHAtTheTenthGroundFixOnce)
{
  Waypoints waypoints;
  const GeoPoint field = GeoPoint::FromDegrees(7, 51);
  Waypoint airfield(field);
  airfield.type = Waypoint::Type::Airport;
  airfield.name = "Field";
  airfield.SetElevation(300);
  waypoints.Append(std::move(airfield));
  waypoints.Optimise();

  ComputerSettings settings;
  settings.pressure_available.Clear();
  ReplayRig rig(settings, &waypoints);

  SyntheticFlight flight(GeoPoint::FromDegrees(7.001, 51), 300, 36000);
  flight.Stand(60);

  const double pressure = 980;
  int first_ground = -1, qnh_at = -1;
  int index = 0;
  for (auto record : flight.records) {
    /* the pressure changes later: the QNH must not follow */
    record.static_pressure = AtmosphericPressure::HectoPascal(index < 40 ? pressure : 960);
    record.static_pressure_available.Update(record.clock);
    rig.Feed(record);

    if (first_ground < 0 && rig.Calculated().flight.on_ground)
      first_ground = index;
    if (qnh_at < 0 && rig.Calculated().auto_qnh_available)
      qnh_at = index;
    ++index;
  }

  ASSERT_GE(first_ground, 0);
  ASSERT_GE(qnh_at, 0);
  EXPECT_EQ(qnh_at, first_ground + 9);

  const AtmosphericPressure qnh = rig.Calculated().auto_qnh;
  EXPECT_NEAR(qnh.QNHAltitudeToStaticPressure(300).GetHectoPascal(), pressure, 0.01);
  EXPECT_DOUBLE_EQ(rig.Calculated().elevation, 300);
}

TEST(AirData, NoAutoQNHWithoutAnAltitudeOrWithQNHSet)
{
  for (const bool qnh_set : {false, true}) {
    SCOPED_TRACE(qnh_set);
    ComputerSettings settings = SettingsWithQNH(qnh_set ? 1013.25 : 0);
    ReplayRig rig(settings);

    SyntheticFlight flight(GeoPoint::FromDegrees(7, 51), 300, 36000);
    flight.Stand(60);
    for (auto record : flight.records) {
      record.static_pressure = AtmosphericPressure::HectoPascal(980);
      record.static_pressure_available.Update(record.clock);
      rig.Feed(record);
    }

    EXPECT_TRUE(rig.Calculated().flight.on_ground);
    EXPECT_FALSE(rig.Calculated().auto_qnh_available);
  }
}
