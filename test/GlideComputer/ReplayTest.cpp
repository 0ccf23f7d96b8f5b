#include "support/ReplayHarness.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

const std::string DATA = ZEPLOR_SHARED_DATA_DIR;

bool
AllFinite(const MoreData &b, const DerivedInfo &c)
{
  const double values[] = {
    b.nav_altitude, b.energy_height, b.te_altitude, b.gps_vario,
    b.brutto_vario, b.netto_vario, b.ground_speed,
    b.acceleration.available ? b.acceleration.g_load : 1,
    b.airspeed_available ? b.true_airspeed : 0,
    c.flight.flight_time, c.flight.takeoff_time, c.flight.release_time,
    c.flight.landing_time, c.flight.far_distance, c.flight.takeoff_altitude,
    c.altitude_agl, c.working_band_fraction, c.auto_mac_cready,
    c.wind.norm, c.elevation,
    c.terrain_altitude, c.sink_rate, c.gr, c.cruise_gr, c.average_gr,
    c.ld_vario, c.average, c.netto_average, c.working_band_floor,
    c.working_band_ceiling, c.vario_scale_positive, c.vario_scale_negative,
    c.speed_to_fly,
  };
  for (double v : values)
    if (!std::isfinite(v))
      return false;
  return true;
}

/** Seconds of day of the B record at whose fix a stretch of movement
    begins or ends, from the file itself: the first pair of fixes at least
    @p speed m/s apart (take-off), the last such pair (landing). */
std::pair<double, double>
MovingSpan(const std::string &path, double speed)
{
  IgcReplaySource source(path);
  NMEAInfo record;
  GeoPoint last = GeoPoint::Invalid();
  double last_time = -1, first = -1, end = -1;
  while (source.Next(record)) {
    if (last.IsValid() && record.time > last_time) {
      const double v = last.Distance(record.location) / (record.time - last_time);
      if (v >= speed) {
        if (first < 0)
          first = last_time;
        end = record.time;
      }
    }
    last = record.location;
    last_time = record.time;
  }
  return {first, end};
}

} // namespace

TEST(Replay, LongFlightGivesOneTakeOffReleaseAndLanding)
{
  const std::string path = DATA + "/igc/654G6NG1.IGC";
  ReplayRig rig(ReplayRig::WithoutContest());
  IgcReplaySource source(path);

  NMEAInfo record;
  unsigned fixes = 0, takeoffs = 0, landings = 0, non_finite = 0;
  bool was_flying = false;
  double takeoff_time = -1, landing_time = -1, release_time = -1;
  while (source.Next(record)) {
    rig.Feed(record);
    ++fixes;

    const FlyingState &f = rig.Calculated().flight;
    if (f.flying && !was_flying) {
      ++takeoffs;
      takeoff_time = f.takeoff_time;
    }
    if (!f.flying && was_flying) {
      ++landings;
      landing_time = f.landing_time;
      release_time = f.release_time;
    }
    was_flying = f.flying;

    if (!AllFinite(rig.Basic(), rig.Calculated()))
      ++non_finite;
  }

  EXPECT_GT(fixes, 9000u);
  EXPECT_EQ(non_finite, 0u);
  EXPECT_EQ(takeoffs, 1u);
  EXPECT_EQ(landings, 1u);

  const auto [moving_from, moving_to] = MovingSpan(path, 15);
  EXPECT_NEAR(takeoff_time, moving_from, 30);
  EXPECT_NEAR(landing_time, moving_to, 60);
  EXPECT_GT(release_time, takeoff_time);
  EXPECT_LT(release_time, takeoff_time + 1800);
  EXPECT_GT(rig.Calculated().flight.far_distance, 10000);
}

TEST(Replay, EngineNoiseOfAMotorGliderReachesEngineDetection)
{
  const std::string path = DATA + "/igc/MD_85ugkjj1.IGC";

  /* as recorded: the noise peaks above 500 last less than 30 s (the
     launch, the end of the file), which is no engine run */
  {
    ReplayRig rig(ReplayRig::WithoutContest());
    IgcReplaySource source(path);
    NMEAInfo record;
    unsigned max_enl = 0;
    bool powered_seen = false;
    while (source.Next(record)) {
      if (record.engine_noise_level_available)
        max_enl = std::max(max_enl, record.engine_noise_level);
      rig.Feed(record);
      EXPECT_TRUE(rig.Basic().engine_noise_level_available);
      powered_seen |= rig.Calculated().flight.powered;
    }
    EXPECT_GT(max_enl, 500u);
    EXPECT_FALSE(powered_seen);
  }

  /* the same flight with the engine run for two minutes an hour after
     the start */
  ReplayRig rig(ReplayRig::WithoutContest());
  IgcReplaySource source(path);
  NMEAInfo record;
  double first_time = -1, run_start = -1, run_end = -1;
  double powered_at = -1, unpowered_at = -1, power_off_time = -1;
  while (source.Next(record)) {
    if (first_time < 0)
      first_time = record.time;
    if (record.time >= first_time + 3600 && record.time < first_time + 3720) {
      if (run_start < 0)
        run_start = record.time;
      record.engine_noise_level = 800;
    } else if (run_start >= 0 && run_end < 0)
      run_end = record.time;

    rig.Feed(record);
    const FlyingState &f = rig.Calculated().flight;
    if (powered_at < 0 && f.powered)
      powered_at = record.time;
    if (powered_at >= 0 && unpowered_at < 0 && !f.powered) {
      unpowered_at = record.time;
      power_off_time = f.power_off_time;
    }
  }

  ASSERT_TRUE(rig.Calculated().flight.flying || rig.Calculated().flight.landing_time > 0);
  EXPECT_GE(powered_at, run_start + 30);
  EXPECT_LE(powered_at, run_start + 40);
  EXPECT_DOUBLE_EQ(rig.Calculated().flight.power_on_time, run_start);
  EXPECT_GE(unpowered_at, run_end + 30);
  EXPECT_DOUBLE_EQ(power_off_time, run_end);
}

TEST(Replay, NmeaLogGivesOneFixPerRmcWithItsTraffic)
{
  const std::string path = DATA + "/nmea/PowerMouse_Simulation_S1.txt";

  unsigned rmc_lines = 0;
  {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
      if (line.size() >= 6 && line.compare(0, 2, "$G") == 0 &&
          line.compare(3, 3, "RMC") == 0)
        ++rmc_lines;
  }
  ASSERT_GT(rmc_lines, 0u);

  ReplayRig rig;
  NmeaReplaySource source(path);
  NMEAInfo record;
  unsigned records = 0, with_traffic = 0;
  double last_clock = -1;
  bool clock_increasing = true;
  while (source.Next(record)) {
    ++records;
    EXPECT_TRUE(record.gps.replay);
    clock_increasing &= record.clock > last_clock;
    last_clock = record.clock;
    rig.Feed(record);
    if (!rig.Basic().flarm.traffic.IsEmpty())
      ++with_traffic;
  }

  EXPECT_EQ(records, rmc_lines);
  EXPECT_TRUE(clock_increasing);
  EXPECT_GT(with_traffic, records / 2);
  EXPECT_TRUE(rig.Basic().location_available);
}

TEST(Replay, UnreadableFilesThrow)
{
  EXPECT_THROW(IgcReplaySource("/nonexistent/file.igc"), std::runtime_error);
  EXPECT_THROW(NmeaReplaySource("/nonexistent/file.txt"), std::runtime_error);
}

TEST(Replay, InvalidFixesAreSkipped)
{
  /* 'V' fixes and broken B records are not replayed */
  const TestUtil::TempDir dir{"replay"};
  const std::string path = (dir / "invalid.igc").string();
  {
    std::ofstream out(path);
    out << "AXXX\nHFDTE010624\n"
        << "B1000005100000N00700000EV0030000300\n"
        << "B1000015100000N00700000EA0030000300\n"
        << "B10000X5100000N00700000EA0030000300\n"
        << "B2500005100000N00700000EA0030000300\n"
        << "B1000025100000N00700000EA0000000300\n";
  }

  IgcReplaySource source(path);
  NMEAInfo record;
  ASSERT_TRUE(source.Next(record));
  EXPECT_DOUBLE_EQ(record.time, 36001);
  EXPECT_TRUE(record.baro_altitude_available);
  EXPECT_EQ(record.date_time_utc.year, 2024u);
  ASSERT_TRUE(source.Next(record));
  EXPECT_DOUBLE_EQ(record.time, 36002);
  /* a pressure altitude of 0 means none */
  EXPECT_FALSE(record.baro_altitude_available);
  EXPECT_FALSE(record.pressure_altitude_available);
  EXPECT_FALSE(source.Next(record));
}
