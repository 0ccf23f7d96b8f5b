#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "TaskGlide/AircraftState.hpp"

#include <gtest/gtest.h>

#include <cstring>

TEST(MoreData, HasAltitude)
{
  MoreData basic;
  basic.Reset();
  basic.ProvidePressureAltitude(1000);
  EXPECT_FALSE(basic.HasAltitude());

  basic.gps_altitude = 900;
  basic.gps_altitude_available.Update(basic.clock);
  EXPECT_TRUE(basic.HasAltitude());

  basic.gps_altitude_available.Clear();
  basic.ProvideBaroAltitudeTrue(950);
  EXPECT_TRUE(basic.HasAltitude());
}

TEST(MoreData, Reset)
{
  MoreData basic;
  std::memset(static_cast<void *>(&basic), 0x55, sizeof(basic));
  basic.Reset();

  EXPECT_EQ(basic.netto_vario, 0);
  EXPECT_FALSE(basic.netto_vario_available);
  EXPECT_FALSE(basic.gps_vario_available);
  EXPECT_FALSE(basic.brutto_vario_available);
  EXPECT_FALSE(basic.filtered_brutto_vario_available);
  EXPECT_FALSE(basic.filtered_netto_vario_available);
  EXPECT_FALSE(basic.speed_to_fly_available);
  EXPECT_EQ(basic.nav_altitude, 0);
  EXPECT_EQ(basic.brutto_vario, 0);
  EXPECT_FALSE(basic.alive);
  EXPECT_FALSE(basic.location_available);
  EXPECT_FALSE(basic.time_available);

  /* a copy is the whole record, the added part included */
  basic.nav_altitude = 1234;
  basic.settings.ProvideRegistration("D-1234", basic.clock);
  const MoreData copy = basic;
  EXPECT_EQ(copy.nav_altitude, 1234);
  EXPECT_EQ(std::string_view{copy.settings.registration}, "D-1234");
  EXPECT_EQ(copy.settings.registration_available, basic.settings.registration_available);
}

TEST(DerivedInfo, Reset)
{
  DerivedInfo calculated;
  calculated.flight.takeoff_altitude = 432;
  calculated.flight.flying = true;
  calculated.wind_available.Update(10);
  calculated.auto_qnh_available.Update(10);
  calculated.glide_polar_task.SetMC(2);
  calculated.Reset();

  EXPECT_FALSE(calculated.flight.flying);
  EXPECT_FALSE(calculated.flight.on_ground);
  EXPECT_FALSE(calculated.flight.powered);
  EXPECT_EQ(calculated.flight.flight_time, 0);
  EXPECT_EQ(calculated.flight.takeoff_time, -1);
  EXPECT_EQ(calculated.flight.release_time, -1);
  EXPECT_EQ(calculated.flight.power_on_time, -1);
  EXPECT_EQ(calculated.flight.power_off_time, -1);
  EXPECT_EQ(calculated.flight.far_distance, -1);
  EXPECT_EQ(calculated.flight.landing_time, -1);
  EXPECT_FALSE(calculated.flight.takeoff_location.IsValid());
  EXPECT_FALSE(calculated.flight.release_location.IsValid());
  EXPECT_FALSE(calculated.flight.far_location.IsValid());
  EXPECT_FALSE(calculated.flight.landing_location.IsValid());
  /* the flight-state reset keeps the take-off altitude */
  EXPECT_EQ(calculated.flight.takeoff_altitude, 432);

  EXPECT_FALSE(calculated.wind_available);
  EXPECT_FALSE(calculated.auto_qnh_available);
  EXPECT_FALSE(calculated.elevation_available);
  EXPECT_FALSE(calculated.auto_mac_cready_available);
  EXPECT_FALSE(calculated.altitude_agl_valid);
  EXPECT_EQ(calculated.task_mode, 0);
  EXPECT_EQ(calculated.glide_polar_task.GetMC(), 0);
  EXPECT_EQ(calculated.glide_polar_task.GetBugs(), 1);
  EXPECT_EQ(calculated.glide_polar_task.GetBallastLitres(), 0);
}

TEST(ToAircraftState, EmptyRecords)
{
  MoreData basic;
  basic.Reset();
  const DerivedInfo calculated;

  const AircraftState state = ToAircraftState(basic, calculated);
  EXPECT_FALSE(state.location.IsValid());
  EXPECT_EQ(state.time, -1);
  EXPECT_EQ(state.altitude, 0);
  EXPECT_EQ(state.altitude_agl, 0);
  EXPECT_EQ(state.g_load, 1);
  EXPECT_TRUE(state.wind.IsZero());
  EXPECT_EQ(state.netto_vario, 0);
  EXPECT_EQ(state.ground_speed, 0);
  EXPECT_FALSE(state.flying);
}

TEST(ToAircraftState, FilledRecords)
{
  MoreData basic;
  basic.Reset();
  basic.location = GeoPoint::FromDegrees(7, 51);
  basic.location_available.Update(basic.clock);
  basic.SetTimeOfDay(40000);
  basic.gps_altitude = 1500;
  basic.gps_altitude_available.Update(basic.clock);
  basic.nav_altitude = 1500;
  basic.track = Angle::Degrees(90);
  basic.track_available.Update(basic.clock);
  basic.ground_speed = 30;
  basic.true_airspeed = 33;
  basic.brutto_vario = 1.5;
  basic.netto_vario = 2.0;
  basic.acceleration = {true, true, 1.8};

  DerivedInfo calculated;
  calculated.altitude_agl = 700;
  calculated.altitude_agl_valid = true;
  calculated.wind = SpeedVector(Angle::Degrees(270), 5);
  calculated.wind_available.Update(basic.clock);
  calculated.working_band_fraction = 0.4;
  calculated.flight.flying = true;

  AircraftState state = ToAircraftState(basic, calculated);
  EXPECT_EQ(state.location, basic.location);
  EXPECT_EQ(state.time, 40000);
  EXPECT_EQ(state.altitude, 1500);
  EXPECT_EQ(state.altitude_agl, 700);
  EXPECT_EQ(state.track, Angle::Degrees(90));
  EXPECT_EQ(state.ground_speed, 30);
  EXPECT_EQ(state.true_airspeed, 33);
  EXPECT_EQ(state.vario, 1.5);
  EXPECT_EQ(state.netto_vario, 2.0);
  EXPECT_EQ(state.g_load, 1.8);
  EXPECT_EQ(state.wind.norm, 5);
  EXPECT_EQ(state.working_band_fraction, 0.4);
  EXPECT_TRUE(state.flying);

  /* no altitude: neither the altitude nor the height above ground counts */
  basic.gps_altitude_available.Clear();
  state = ToAircraftState(basic, calculated);
  EXPECT_EQ(state.altitude, 0);
  EXPECT_EQ(state.altitude_agl, 0);
}
