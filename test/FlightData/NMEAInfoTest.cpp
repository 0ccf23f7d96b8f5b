#include "FlightData/NMEAInfo.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

NMEAInfo
Source(double clock = 100)
{
  NMEAInfo info;
  info.Reset();
  info.clock = clock;
  info.alive.Update(clock);
  return info;
}

} // namespace

TEST(NMEAInfo, Reset)
{
  NMEAInfo info = Source();
  info.Reset();

  EXPECT_GE(info.clock, 1.);
  EXPECT_FALSE(info.alive);
  EXPECT_FALSE(info.location_available);
  EXPECT_FALSE(info.location.IsValid());
  EXPECT_FALSE(info.time_available);
  EXPECT_FALSE(info.airspeed_available);
  EXPECT_FALSE(info.airspeed_real);
  EXPECT_FALSE(info.gps.fix_quality_available);
  EXPECT_EQ(info.gps.hdop, -1);
  EXPECT_FALSE(info.acceleration.available);
  EXPECT_FALSE(info.settings.qnh_available);
  EXPECT_TRUE(info.flarm.traffic.IsEmpty());
  EXPECT_FALSE(info.flarm.IsDetected());
  EXPECT_TRUE(info.device.product.empty());
  EXPECT_EQ(info.switch_state.flight_mode, SwitchState::FlightMode::UNKNOWN);

  /* an impossible date-time */
  EXPECT_FALSE(info.date_time_utc.IsPlausible());
  EXPECT_FALSE(static_cast<const BrokenTime &>(info.date_time_utc).IsPlausible());
  EXPECT_EQ(info.date_time_utc.hour, 24);
  EXPECT_EQ(info.date_time_utc.minute, 60);
}

TEST(NMEAInfo, TimeOfDay)
{
  struct Case {
    double seconds;
    unsigned hour, minute, second;
  } cases[] = {
    {0, 0, 0, 0},
    {3661.75, 1, 1, 1},
    {86399.9, 23, 59, 59},
    {90000, 1, 0, 0},         // a continuous time past midnight
    {2 * 86400 + 60, 0, 1, 0},
  };

  for (const auto &c : cases) {
    NMEAInfo info = Source();
    info.SetDate(BrokenDate{2024, 3, 1, 5});
    info.SetTimeOfDay(c.seconds);
    EXPECT_TRUE(info.time_available);
    EXPECT_EQ(info.time, c.seconds);
    EXPECT_EQ(info.date_time_utc.hour, c.hour) << c.seconds;
    EXPECT_EQ(info.date_time_utc.minute, c.minute) << c.seconds;
    EXPECT_EQ(info.date_time_utc.second, c.second) << c.seconds;
    EXPECT_EQ(info.date_time_utc.year, 2024);
    EXPECT_EQ(info.date_time_utc.day_of_week, 5);
  }

  NMEAInfo info = Source();
  info.SetTimeOfDay(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(info.time_available);
}

TEST(NMEAInfo, Airspeeds)
{
  NMEAInfo info = Source();
  info.ProvideTrueAirspeed(30);
  EXPECT_TRUE(info.airspeed_available);
  EXPECT_TRUE(info.airspeed_real);
  EXPECT_EQ(info.true_airspeed, 30);
  EXPECT_EQ(info.indicated_airspeed, 30);

  /* the pressure altitude is the first choice, then barometric, then GPS */
  info.gps_altitude = 1000;
  info.gps_altitude_available.Update(info.clock);
  info.baro_altitude = 2000;
  info.baro_altitude_available.Update(info.clock);
  EXPECT_EQ(info.GetAnyAltitude(), 2000.);
  info.ProvidePressureAltitude(3000);
  EXPECT_EQ(info.GetAnyAltitude(), 3000.);

  info.ProvideTrueAirspeed(30);
  EXPECT_EQ(info.true_airspeed, 30);
  EXPECT_NEAR(info.indicated_airspeed, 30 / AirDensityRatio(3000), 1e-9);
  EXPECT_LT(info.indicated_airspeed, 30);

  info.ProvideIndicatedAirspeed(25);
  EXPECT_EQ(info.indicated_airspeed, 25);
  EXPECT_NEAR(info.true_airspeed, 25 * AirDensityRatio(3000), 1e-9);

  NMEAInfo empty = Source();
  EXPECT_FALSE(empty.GetAnyAltitude());
}

TEST(NMEAInfo, WeakAndStrongAltitudes)
{
  /* without a FLARM the Garmin altitude is a weak barometric altitude */
  NMEAInfo info = Source();
  info.ProvideGarminAltitude(500, false);
  EXPECT_TRUE(info.baro_altitude_available);
  EXPECT_TRUE(info.baro_altitude_weak);
  EXPECT_EQ(info.baro_altitude, 500);

  info.ProvideBaroAltitudeTrue(600);
  EXPECT_FALSE(info.baro_altitude_weak);
  info.ProvideGarminAltitude(700, false);
  EXPECT_EQ(info.baro_altitude, 600);      // a strong value stays

  /* with a FLARM it is a weak pressure altitude plus the logger altitude */
  NMEAInfo flarm = Source();
  flarm.ProvideGarminAltitude(800, false);  // weak baro first
  flarm.ProvideGarminAltitude(810, true);
  EXPECT_TRUE(flarm.pressure_altitude_available);
  EXPECT_TRUE(flarm.pressure_altitude_weak);
  EXPECT_EQ(flarm.pressure_altitude, 810);
  EXPECT_TRUE(flarm.igc_altitude_available);
  EXPECT_EQ(flarm.igc_altitude, 810);
  EXPECT_FALSE(flarm.baro_altitude_available);   // the weak one is gone

  /* a strong pressure altitude replaces the weak one and drops the
     logger altitude that came with it */
  flarm.ProvidePressureAltitude(900);
  EXPECT_FALSE(flarm.pressure_altitude_weak);
  EXPECT_FALSE(flarm.igc_altitude_available);

  /* ... and the Garmin value no longer replaces it */
  flarm.ProvideGarminAltitude(950, true);
  EXPECT_EQ(flarm.pressure_altitude, 900);
  EXPECT_FALSE(flarm.igc_altitude_available);

  /* without a FLARM, a weak pressure altitude goes */
  NMEAInfo mixed = Source();
  mixed.ProvideGarminAltitude(300, true);
  mixed.ProvideGarminAltitude(310, false);
  EXPECT_FALSE(mixed.pressure_altitude_available);
  EXPECT_EQ(mixed.baro_altitude, 310);
}
