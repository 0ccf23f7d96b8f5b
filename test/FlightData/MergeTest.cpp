#include "FlightData/NMEAInfo.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

constexpr double NOW = 100;
constexpr double TICK = 1. / 64;

NMEAInfo
Source(double clock = NOW)
{
  NMEAInfo info;
  info.Reset();
  info.clock = clock;
  info.alive.Update(clock);
  return info;
}

/** The merged record of the sources in slot order, as the blackboard builds it. */
NMEAInfo
Merge(std::initializer_list<const NMEAInfo *> sources)
{
  NMEAInfo merged;
  merged.Reset();
  merged.clock = NOW;
  for (const NMEAInfo *source : sources)
    merged.Complement(*source);
  return merged;
}

void
SetLocation(NMEAInfo &info, double longitude, unsigned fix_quality,
            int satellites)
{
  info.location = GeoPoint::FromDegrees(longitude, 50);
  info.location_available.Update(info.clock);
  info.gps.fix_quality = fix_quality;
  info.gps.fix_quality_available.Update(info.clock);
  if (satellites >= 0) {
    info.gps.satellites_used = satellites;
    info.gps.satellites_used_available.Update(info.clock);
  }
}

FlarmTraffic &
AddTraffic(NMEAInfo &info, std::uint32_t id, double north, double clock)
{
  FlarmTraffic *t = info.flarm.traffic.AllocateTraffic();
  EXPECT_NE(t, nullptr);
  t->Clear(FlarmId{id});
  t->relative_north = north;
  t->valid.Update(clock);
  info.flarm.traffic.modified.Update(clock);
  info.flarm.traffic.new_traffic.Update(clock);
  return *t;
}

} // namespace

/* Two sources, slot 0 before slot 1: the first source that has a value
   supplies it, with the Part's special pairings. */
TEST(NMEAInfoMerge, TwoSources)
{
  struct Case {
    const char *name;
    std::function<void(NMEAInfo &first, NMEAInfo &second)> setup;
    std::function<void(const NMEAInfo &merged)> check;
  } cases[] = {
    {"a dead source changes nothing",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.alive.Clear();
       SetLocation(first, 7, 1, 9);
       first.total_energy_vario = 2;
       first.total_energy_vario_available.Update(first.clock);
       first.settings.ProvideQNH(AtmosphericPressure::HectoPascal(1030), 200);
       second.alive.Clear();
     },
     [](const NMEAInfo &merged) {
       EXPECT_FALSE(merged.alive);
       EXPECT_FALSE(merged.location_available);
       EXPECT_FALSE(merged.total_energy_vario_available);
       EXPECT_FALSE(merged.settings.qnh_available);
     }},

    {"location and fix quality from one receiver",
     [](NMEAInfo &first, NMEAInfo &second) {
       SetLocation(first, 7, 1, -1);     // no satellite count
       SetLocation(second, 8, 2, 11);
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.location, GeoPoint::FromDegrees(7, 50));
       EXPECT_EQ(merged.gps.fix_quality, 1);
       EXPECT_FALSE(merged.gps.satellites_used_available);
     }},

    {"the second source fills a missing location with its GPS state",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.gps.hdop = 3;
       SetLocation(second, 8, 2, 11);
       second.gps.hdop = 1;
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.location, GeoPoint::FromDegrees(8, 50));
       EXPECT_EQ(merged.gps.fix_quality, 2);
       EXPECT_EQ(merged.gps.satellites_used, 11);
       EXPECT_EQ(merged.gps.hdop, 1);
     }},

    {"an estimated airspeed stays against a later real one",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.true_airspeed = first.indicated_airspeed = 20;
       first.airspeed_available.Update(first.clock);
       first.airspeed_real = false;
       second.ProvideTrueAirspeed(30);
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.true_airspeed, 20);
       EXPECT_FALSE(merged.airspeed_real);
     }},

    {"a real airspeed while the merge has none",
     [](NMEAInfo &, NMEAInfo &second) {
       second.ProvideTrueAirspeed(30);
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.true_airspeed, 30);
       EXPECT_TRUE(merged.airspeed_real);
     }},

    {"a netto-only first source blocks the second's total-energy vario",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.netto_vario = 1.5;
       first.netto_vario_available.Update(first.clock);
       second.total_energy_vario = 2.5;
       second.total_energy_vario_available.Update(second.clock);
       second.noncomp_vario = 3;
       second.noncomp_vario_available.Update(second.clock);
     },
     [](const NMEAInfo &merged) {
       EXPECT_TRUE(merged.netto_vario_available);
       EXPECT_EQ(merged.netto_vario, 1.5);
       EXPECT_FALSE(merged.total_energy_vario_available);
       EXPECT_FALSE(merged.noncomp_vario_available);
     }},

    {"pressure altitude without static pressure keeps its pair",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.ProvidePressureAltitude(1000);
       second.static_pressure = AtmosphericPressure::HectoPascal(900);
       second.static_pressure_available.Update(second.clock);
       second.pitot_pressure = AtmosphericPressure::HectoPascal(905);
       second.pitot_pressure_available.Update(second.clock);
       second.ProvidePressureAltitude(1200);
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.pressure_altitude, 1000);
       EXPECT_FALSE(merged.static_pressure_available);
       EXPECT_FALSE(merged.pitot_pressure_available);
     }},

    {"static pressure, pitot and pressure altitude from the same source",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.dynamic_pressure = AtmosphericPressure::HectoPascal(3);
       first.dynamic_pressure_available.Update(first.clock);
       second.static_pressure = AtmosphericPressure::HectoPascal(900);
       second.static_pressure_available.Update(second.clock);
       second.pitot_pressure = AtmosphericPressure::HectoPascal(905);
       second.pitot_pressure_available.Update(second.clock);
       second.ProvidePressureAltitude(1200);
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.static_pressure.GetHectoPascal(), 900);
       EXPECT_EQ(merged.pitot_pressure.GetHectoPascal(), 905);
       EXPECT_EQ(merged.pressure_altitude, 1200);
       EXPECT_EQ(merged.dynamic_pressure.GetHectoPascal(), 3);
     }},

    {"pitot alone from a source without static pressure",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.ProvidePressureAltitude(1000);
       second.pitot_pressure = AtmosphericPressure::HectoPascal(905);
       second.pitot_pressure_available.Update(second.clock);
       second.ProvidePressureAltitude(1200);
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.pressure_altitude, 1000);
       EXPECT_EQ(merged.pitot_pressure.GetHectoPascal(), 905);
     }},

    {"acceleration: measured beats estimated",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.acceleration = {true, false, 1.1};
       second.acceleration = {true, true, 2.0};
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.acceleration.g_load, 2.0);
       EXPECT_TRUE(merged.acceleration.real);
     }},

    {"time goes with its date; identification is never merged",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.device.product = "first";
       second.SetDate(BrokenDate{2024, 6, 30});
       second.SetTimeOfDay(43200);
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.time, 43200);
       EXPECT_EQ(merged.date_time_utc, (BrokenDateTime{2024, 6, 30, 12, 0, 0}));
       EXPECT_TRUE(merged.device.product.empty());
     }},

    {"switches: each enumeration on its own, raw words as a pair",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.switch_state.flap_position = SwitchState::FlapPosition::LANDING;
       first.switch_state.raw_output = 4;
       second.switch_state.flap_position = SwitchState::FlapPosition::NEUTRAL;
       second.switch_state.flight_mode = SwitchState::FlightMode::CIRCLING;
       second.switch_state.raw_input = 1;
       second.switch_state.raw_output = 2;
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(merged.switch_state.flap_position, SwitchState::FlapPosition::LANDING);
       EXPECT_EQ(merged.switch_state.flight_mode, SwitchState::FlightMode::CIRCLING);
       EXPECT_EQ(merged.switch_state.raw_input, 0u);
       EXPECT_EQ(merged.switch_state.raw_output, 4u);
     }},

    {"traffic with the same id keeps the first source's entry",
     [](NMEAInfo &first, NMEAInfo &second) {
       AddTraffic(first, 0xDD1234, 100, NOW);
       AddTraffic(second, 0xDD1234, 200, NOW);
       AddTraffic(second, 0xDD5678, 300, NOW);
     },
     [](const NMEAInfo &merged) {
       ASSERT_EQ(merged.flarm.traffic.count, 2u);
       EXPECT_EQ(merged.flarm.traffic.FindTraffic(FlarmId{0xDD1234})->relative_north, 100);
       EXPECT_EQ(merged.flarm.traffic.FindTraffic(FlarmId{0xDD5678})->relative_north, 300);
     }},

    {"the FLARM identity is taken whole",
     [](NMEAInfo &first, NMEAInfo &second) {
       first.flarm.identity.device_type = "stale";  // no stamp
       second.flarm.identity.available.Update(NOW);
       second.flarm.identity.device_type = "PowerFLARM-Core";
       second.flarm.identity.radio_id = FlarmId{0xDD1234};
     },
     [](const NMEAInfo &merged) {
       EXPECT_EQ(std::string_view{merged.flarm.identity.device_type}, "PowerFLARM-Core");
       EXPECT_EQ(merged.flarm.identity.radio_id, FlarmId{0xDD1234});
     }},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    NMEAInfo first = Source(), second = Source();
    c.setup(first, second);
    c.check(Merge({&first, &second}));
  }
}

TEST(NMEAInfoMerge, TrafficNeverExceedsTheList)
{
  NMEAInfo first = Source(), second = Source();
  for (unsigned i = 0; i < 60; ++i) {
    AddTraffic(first, 0x100 + i, i, NOW);
    AddTraffic(second, 0x200 + i, i, NOW);
  }
  /* a list whose count was corrupted beyond the capacity */
  NMEAInfo third = Source();
  third.flarm.traffic.count = 500;

  const NMEAInfo merged = Merge({&first, &second, &third});
  EXPECT_EQ(merged.flarm.traffic.count, TrafficList::MAX_COUNT);
  EXPECT_NE(merged.flarm.traffic.FindTraffic(FlarmId{0x100 + 59}), nullptr);
  EXPECT_NE(merged.flarm.traffic.FindTraffic(FlarmId{0x200 + 28}), nullptr);
  EXPECT_EQ(merged.flarm.traffic.FindTraffic(FlarmId{0x200 + 29}), nullptr);

  NMEAInfo empty = Source();
  NMEAInfo corrupt = Source();
  corrupt.flarm.traffic.count = 500;
  EXPECT_EQ(Merge({&empty, &corrupt}).flarm.traffic.count, TrafficList::MAX_COUNT);
}

TEST(NMEAInfoExpire, TrafficEntries)
{
  NMEAInfo info = Source();
  AddTraffic(info, 1, 10, NOW - 2 - TICK);   // one tick too old
  AddTraffic(info, 2, 20, NOW - 2);          // exactly 2 s old
  AddTraffic(info, 3, 30, NOW);
  info.flarm.traffic.modified.Update(NOW);

  info.Expire();
  ASSERT_EQ(info.flarm.traffic.count, 2u);
  /* the last entry moved into the place of the removed one */
  EXPECT_EQ(info.flarm.traffic.list[0].id, FlarmId{3});
  EXPECT_EQ(info.flarm.traffic.list[1].id, FlarmId{2});
}

/* Every stamp of the age table: still valid at exactly its maximum age,
   invalid one tick later. */
TEST(NMEAInfoExpire, AgeTable)
{
  struct Case {
    const char *name;
    Validity &(*stamp)(NMEAInfo &);
    double max_age;
  } cases[] = {
#define STAMP(expr, age) {#expr, [](NMEAInfo &i) -> Validity & { return i.expr; }, age}
    STAMP(location_available, 10),
    STAMP(track_available, 10),
    STAMP(ground_speed_available, 10),
    STAMP(airspeed_available, 30),
    STAMP(gps_altitude_available, 30),
    STAMP(ellipsoid_altitude_available, 30),
    STAMP(static_pressure_available, 30),
    STAMP(dynamic_pressure_available, 30),
    STAMP(pitot_pressure_available, 30),
    STAMP(sensor_calibration_available, 3600),
    STAMP(baro_altitude_available, 30),
    STAMP(pressure_altitude_available, 30),
    STAMP(igc_altitude_available, 30),
    STAMP(noncomp_vario_available, 5),
    STAMP(total_energy_vario_available, 5),
    STAMP(netto_vario_available, 5),
    STAMP(external_wind_available, 600),
    STAMP(heart_rate_available, 10),
    STAMP(blood_oxygen_available, 180),
    STAMP(temperature_available, 30),
    STAMP(humidity_available, 30),
    STAMP(engine_noise_level_available, 30),
    STAMP(voltage_available, 300),
    STAMP(battery_level_available, 300),
    STAMP(flarm.state.available, 300),
    STAMP(flarm.progress.available, 10),
    STAMP(flarm.status.available, 10),
    STAMP(flarm.traffic.modified, 300),
    STAMP(flarm.traffic.new_traffic, 60),
    STAMP(engine_value1_available, 3),
    STAMP(engine_revolutions_available, 3),
    STAMP(cylinder_head_temperature_available, 3),
    STAMP(exhaust_gas_temperature_available, 3),
    STAMP(attitude.bank_angle_available, 5),
    STAMP(attitude.pitch_angle_available, 5),
    STAMP(attitude.heading_available, 5),
    STAMP(gps.fix_quality_available, 5),
    STAMP(gps.satellites_used_available, 5),
    STAMP(gps.satellite_ids_available, 60),
#undef STAMP
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    NMEAInfo info = Source(NOW);
    /* the GPS state ages only while the location is valid: keep that
       fresh, unless it is the stamp under test */
    const bool is_location = &c.stamp(info) == &info.location_available;
    c.stamp(info) = Validity{NOW};

    info.clock = NOW + c.max_age;
    if (!is_location)
      info.location_available.Update(info.clock);
    info.Expire();
    EXPECT_TRUE(c.stamp(info).IsValid());

    info.clock = NOW + c.max_age + TICK;
    if (!is_location)
      info.location_available.Update(info.clock);
    info.Expire();
    EXPECT_FALSE(c.stamp(info).IsValid());
  }
}

TEST(NMEAInfoExpire, NeverByAge)
{
  NMEAInfo info = Source(NOW);
  info.time_available.Update(NOW);
  info.variation_available.Update(NOW);
  info.external_instantaneous_wind_available.Update(NOW);
  info.stall_ratio_available.Update(NOW);
  info.settings.ProvideMacCready(1, NOW);
  info.flarm.error.available.Update(NOW);
  info.flarm.version.available.Update(NOW);
  info.flarm.identity.available.Update(NOW);
  info.acceleration = {true, true, 1.0};

  info.clock = NOW + 86400;
  info.Expire();
  EXPECT_TRUE(info.alive);
  EXPECT_TRUE(info.time_available);
  EXPECT_TRUE(info.variation_available);
  EXPECT_TRUE(info.external_instantaneous_wind_available);
  EXPECT_TRUE(info.stall_ratio_available);
  EXPECT_TRUE(info.settings.mac_cready_available);
  EXPECT_TRUE(info.flarm.error.available);
  EXPECT_TRUE(info.flarm.version.available);
  EXPECT_TRUE(info.flarm.identity.available);
  EXPECT_TRUE(info.acceleration.available);
}

TEST(NMEAInfoExpire, SideEffects)
{
  /* an expired location takes the whole GPS state with it */
  NMEAInfo info = Source(NOW);
  SetLocation(info, 7, 1, 9);
  info.gps.hdop = 0.9;
  info.gps.real = true;
  info.gps.satellite_ids_available.Update(NOW);
  info.clock = NOW + 10 + TICK;
  info.Expire();
  EXPECT_FALSE(info.location_available);
  EXPECT_FALSE(info.gps.satellite_ids_available);
  EXPECT_EQ(info.gps.fix_quality, 0);
  EXPECT_EQ(info.gps.hdop, -1);
  EXPECT_FALSE(info.gps.real);

  /* while the location is fresh, the fix quality ages on its own */
  info = Source(NOW);
  SetLocation(info, 7, 1, 9);
  info.clock = NOW + 6;
  info.location_available.Update(info.clock);
  info.Expire();
  EXPECT_TRUE(info.location_available);
  EXPECT_FALSE(info.gps.fix_quality_available);
  EXPECT_EQ(info.gps.fix_quality, 0);

  /* an expired airspeed no longer counts as measured */
  info = Source(NOW);
  info.ProvideTrueAirspeed(30);
  info.clock = NOW + 31;
  info.Expire();
  EXPECT_FALSE(info.airspeed_available);
  EXPECT_FALSE(info.airspeed_real);

  /* a clock that went back clears every stamp ahead of it */
  info = Source(NOW);
  SetLocation(info, 7, 1, 9);
  info.clock = NOW - 1;
  info.Expire();
  EXPECT_FALSE(info.location_available);
}

TEST(NMEAInfoExpire, WallClock)
{
  /* a dead record stays as it is */
  NMEAInfo dead = Source(NOW);
  dead.alive.Clear();
  dead.time_available.Update(NOW);
  dead.ExpireWallClock(NOW + 100);
  EXPECT_EQ(dead.clock, NOW);
  EXPECT_TRUE(dead.time_available);

  /* alive, but the time is stale */
  NMEAInfo info = Source(NOW + 5);
  info.SetTimeOfDay(3600);
  info.time_available = Validity{NOW};
  info.ExpireWallClock(NOW + 10 + TICK);
  EXPECT_EQ(info.clock, NOW + 10 + TICK);
  EXPECT_TRUE(info.alive);
  EXPECT_FALSE(info.time_available);

  /* a silent source leaves no time, GPS state or traffic behind */
  info = Source(NOW);
  info.SetTimeOfDay(3600);
  SetLocation(info, 7, 1, 9);
  AddTraffic(info, 1, 10, NOW);
  info.flarm.status.available.Update(NOW);
  info.ExpireWallClock(NOW + 10);
  EXPECT_TRUE(info.alive);
  info.ExpireWallClock(NOW + 10 + TICK);
  EXPECT_FALSE(info.alive);
  EXPECT_FALSE(info.time_available);
  EXPECT_FALSE(info.gps.fix_quality_available);
  EXPECT_TRUE(info.flarm.traffic.IsEmpty());
  EXPECT_FALSE(info.flarm.IsDetected());
}
