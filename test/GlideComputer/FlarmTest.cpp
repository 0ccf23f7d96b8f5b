#include "GlideComputer/FLARM/FlarmRangeComputer.hpp"
#include "GlideComputer/FLARM/FlarmTrafficEstimator.hpp"
#include "support/ReplayHarness.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/IO/FileReader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace std::chrono_literals;

namespace {

const std::string DATA = ZEPLOR_SHARED_DATA_DIR;

/** The own aircraft at a fixed place, and one FLARM record. */
struct TrafficFixture {
  MoreData basic;
  TrafficList last;
  FlarmTrafficEstimator estimator;
  const FlarmId id{0xDD8E12};

  TrafficFixture() {
    basic.Reset();
    last.Clear();
    basic.location = GeoPoint::FromDegrees(10, 50);
    basic.location_available.Update(1);
    basic.gps_altitude = 1000;
    basic.gps_altitude_available.Update(1);
  }

  /** A report at @p time of a target north and east of the aircraft,
      with track and speed missing. */
  FlarmTraffic &Report(double time, double north, double east,
                       int relative_altitude = 100) {
    basic.time = basic.clock = time;
    basic.time_available.Update(time);
    basic.flarm.status.available.Update(time);
    basic.flarm.traffic.Clear();
    FlarmTraffic &t = *basic.flarm.traffic.AllocateTraffic();
    t.Clear(id);
    t.id_type = 3;
    t.valid.Update(time);
    t.relative_north = north;
    t.relative_east = east;
    t.relative_altitude = std::int16_t(relative_altitude);
    t.stealth = true;
    return t;
  }

  FlarmTraffic &Process() {
    estimator.Process(basic.flarm.traffic, last, basic);
    last = basic.flarm.traffic;
    return basic.flarm.traffic.list[0];
  }
};

} // namespace

TEST(FlarmTraffic, RelativeOffsetsGiveAPositionThenMotion)
{
  TrafficFixture f;

  f.Report(100, 1000, 0);
  FlarmTraffic &first = f.Process();
  ASSERT_TRUE(first.location_available);
  const GeoVector v(f.basic.location, first.location);
  EXPECT_NEAR(v.distance, 1000, 2);
  EXPECT_NEAR(v.bearing.AsDelta().Degrees(), 0, 0.2);
  EXPECT_EQ(first.distance, 1000u);
  ASSERT_TRUE(first.altitude_available);
  EXPECT_EQ(first.altitude, 1100);
  EXPECT_EQ(first.speed, 0u);

  /* one second later 30 m further east and 2 m higher */
  f.Report(101, 1000, 30, 102);
  const FlarmTraffic &second = f.Process();
  EXPECT_NEAR(second.track / 4096., M_PI / 2, 0.01);
  EXPECT_NEAR(second.speed / 64., 30, 0.3);
  EXPECT_NEAR(second.turn_rate, 90, 1);
  EXPECT_NEAR(second.climb_rate, 2, 1e-9);

  /* on, straight: no turn */
  f.Report(102, 1000, 60, 104);
  const FlarmTraffic &third = f.Process();
  EXPECT_NEAR(third.turn_rate, 0, 0.5);
  EXPECT_NEAR(third.speed / 64., 30, 0.3);

  /* the same report again (no time passed): the values are kept */
  FlarmTraffic &again = f.Report(102, 1000, 60, 104);
  again.valid = third.valid;
  const FlarmTraffic &kept = f.Process();
  EXPECT_NEAR(kept.speed / 64., 30, 0.3);
  EXPECT_NEAR(kept.track / 4096., M_PI / 2, 0.01);
}

TEST(FlarmTraffic, DeviceGivenPositionAndAltitude)
{
  TrafficFixture f;
  FlarmTraffic &t = f.Report(100, 0, 0);
  t.location = GeoVector(5000, Angle::Degrees(90)).EndPoint(f.basic.location);
  t.location_given = true;
  t.altitude = 1500;
  t.altitude_given = true;
  t.altitude_available = true;

  const FlarmTraffic &r = f.Process();
  /* the offsets on the sphere, the position given on the ellipsoid */
  EXPECT_NEAR(r.relative_east, 5000, 25);
  EXPECT_NEAR(r.relative_north, 0, 5);
  EXPECT_EQ(r.relative_altitude, 500);
  EXPECT_TRUE(r.location_available);
}

TEST(FlarmTraffic, ClimbHistoryOverThirtySecondsExpiresAfterSixty)
{
  FlarmTrafficEstimator e;
  const FlarmId id(0x4711);

  EXPECT_EQ(e.ClimbRate(id, 0, 1000), 0);
  EXPECT_DOUBLE_EQ(e.ClimbRate(id, 10, 1020), 2);
  /* the same time again overwrites the newest entry */
  EXPECT_DOUBLE_EQ(e.ClimbRate(id, 10, 1030), 3);
  /* beyond 30 s the first entry no longer counts */
  EXPECT_DOUBLE_EQ(e.ClimbRate(id, 35, 1030), 0);
  EXPECT_DOUBLE_EQ(e.ClimbRate(id, 41, 1060), 30. / 6);

  e.ExpireClimbHistories(41 + 60);
  EXPECT_TRUE(e.HasClimbHistory(id));
  e.ExpireClimbHistories(41 + 60.5);
  EXPECT_FALSE(e.HasClimbHistory(id));
}

/* A clock that goes back (the GPS time lost and the receive clock in its
   place, a replay started again) begins a new history: never 0/0. */
TEST(FlarmTraffic, ClimbRateAfterTheClockWentBack)
{
  FlarmTrafficEstimator e;
  const FlarmId id(0x4712);
  e.ClimbRate(id, 50, 1000);
  e.ClimbRate(id, 101, 1000);
  e.ClimbRate(id, 40000, 1500);
  const double back = e.ClimbRate(id, 101, 1000);
  EXPECT_TRUE(std::isfinite(back));
  EXPECT_EQ(back, 0);
  EXPECT_DOUBLE_EQ(e.ClimbRate(id, 111, 1010), 1);
}

/* Every traffic record of the real FLARM captures, fed through the merge
   as the program does: the climb rates shown are numbers. */
TEST(FlarmTraffic, CapturesGiveFiniteClimbRates)
{
  for (const char *name : {"PowerMouse_Simulation_S1.txt",
                           "serial_log_contact_B88965.txt", "LX7007Pro.txt",
                           "PFLAU_only_no_checksum.txt"}) {
    SCOPED_TRACE(name);
    ReplayRig rig;
    NmeaReplaySource source(DATA + "/nmea/" + name);
    NMEAInfo record;
    unsigned targets = 0;
    while (source.Next(record)) {
      rig.Feed(record);
      for (const FlarmTraffic &t : rig.Basic().flarm.traffic) {
        ++targets;
        EXPECT_TRUE(std::isfinite(t.climb_rate));
        if (t.climb_rate_avg30s_available) {
          EXPECT_TRUE(std::isfinite(t.climb_rate_avg30s)) << t.climb_rate_avg30s;
        }
      }
    }
    /* the traffic captures; the others hold none */
    if (std::string_view(name).starts_with("PowerMouse") ||
        std::string_view(name).starts_with("serial_log")) {
      EXPECT_GT(targets, 0u);
    }
  }
}

namespace {

struct RangeFixture {
  MoreData basic;
  FlarmRangeComputer range;
  std::chrono::steady_clock::time_point steady{std::chrono::hours(1)};

  RangeFixture() {
    basic.Reset();
    basic.track = Angle::Zero();
    basic.track_available.Update(1);
    basic.date_time_utc = BrokenDateTime(2025, 5, 4, 12, 0, 0);
  }

  void Step(double clock, bool flying, double north = 0, double east = 0,
            bool contact = true, FlarmId id = FlarmId(0x100)) {
    basic.clock = basic.time = clock;
    basic.time_available.Update(clock);
    basic.track_available.Update(clock);
    basic.flarm.traffic.Clear();
    if (contact) {
      FlarmTraffic &t = *basic.flarm.traffic.AllocateTraffic();
      t.Clear(id);
      t.id_type = 3;
      t.valid.Update(clock);
      t.relative_north = north;
      t.relative_east = east;
    }
    range.Update(basic, flying, steady + std::chrono::seconds(long(clock)));
  }

  const FlarmRangeEstimate &Estimate() {
    return range.GetStore().estimate;
  }
};

} // namespace

TEST(FlarmRange, LostContactCommitsItsMaximaThirtySecondsLater)
{
  RangeFixture f;

  /* seen for 20 s ahead, up to 5 km, then 30 km to the right */
  for (unsigned i = 0; i <= 20; ++i)
    f.Step(1000 + i, true, 4000 + 50 * i, 0);
  f.Step(1020.5, true, 0, 30000);
  EXPECT_EQ(f.range.GetOpenContactCount(), 1u);

  for (unsigned i = 21; i <= 50; ++i)
    f.Step(1000 + i, true, 0, 0, false);
  EXPECT_EQ(f.range.GetOpenContactCount(), 1u) << "committed too early";
  EXPECT_TRUE(f.Estimate().sectors[0].IsEmpty());

  f.Step(1051, true, 0, 0, false);
  EXPECT_EQ(f.range.GetOpenContactCount(), 0u);

  const FlarmRangeSector &ahead = f.Estimate().sectors[0];
  EXPECT_EQ(ahead.total, 1u);
  EXPECT_EQ(ahead.max_range, 5000u);
  EXPECT_EQ(ahead.bins[20], 1u);

  /* 90 degrees right of the track is sector 5; 30 km the last bucket */
  const FlarmRangeSector &right = f.Estimate().sectors[5];
  EXPECT_EQ(right.total, 1u);
  EXPECT_EQ(right.max_range, 30000u);
  EXPECT_EQ(right.bins[FlarmRangeSector::BIN_COUNT - 1], 1u);

  ASSERT_TRUE(f.Estimate().period_start.has_value());
  EXPECT_TRUE(f.range.GetStore().changed);
}

TEST(FlarmRange, SkipsStealthOnlineAndFarRecords)
{
  RangeFixture f;
  f.Step(10, true, 1000, 0);
  FlarmTraffic &t = f.basic.flarm.traffic.list[0];

  static constexpr struct {
    const char *name;
    void (*change)(FlarmTraffic &);
  } skipped[] = {
    {"stealth", [](FlarmTraffic &t) { t.stealth = true; }},
    {"no track", [](FlarmTraffic &t) { t.no_track = true; }},
    {"ADS-B", [](FlarmTraffic &t) { t.source = 1; t.source_available = true; }},
    {"ICAO without source", [](FlarmTraffic &t) { t.id_type = 2; }},
    {"far", [](FlarmTraffic &t) { t.relative_north = 40000; }},
  };

  for (const auto &c : skipped) {
    FlarmRangeComputer range;
    FlarmTraffic copy = t;
    c.change(copy);
    copy.id = FlarmId(0x200);
    f.basic.flarm.traffic.list[0] = copy;
    range.Update(f.basic, true, f.steady);
    EXPECT_EQ(range.GetOpenContactCount(), 0u) << c.name;
  }
}

TEST(FlarmRange, SavedAtLandingAndReadBack)
{
  const auto dir = std::filesystem::temp_directory_path() /
    ("zeplor-flarm-range-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "flarm-range.txt").string();

  RangeFixture f;
  f.range.GetStore().path = AllocatedPath(path.c_str());

  for (unsigned i = 0; i < 10; ++i)
    f.Step(500 + i, true, 3000, 3000);
  EXPECT_FALSE(std::filesystem::exists(path));

  /* landing commits the open contact and saves */
  f.Step(510, false, 3000, 3000);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(f.range.GetStore().changed);

  FlarmRangeStore loaded;
  ReadFlarmRangeFile(loaded, Path(path.c_str()));
  const FlarmRangeSector &s = loaded.estimate.sectors[2];
  EXPECT_EQ(s.total, 1u);
  EXPECT_EQ(s.max_range, 4243u);
  EXPECT_EQ(loaded.estimate.period_start, f.Estimate().period_start);

  std::filesystem::remove_all(dir);
}

TEST(FlarmTraffic, PowerMouseCaptureThroughTheMerge)
{
  ReplayRig rig;
  NmeaReplaySource source(DATA + "/nmea/PowerMouse_Simulation_S1.txt");
  NMEAInfo record;
  unsigned fixes = 0, with_traffic = 0;
  double last_distance = -1;
  while (source.Next(record)) {
    rig.Feed(record);
    ++fixes;

    const TrafficList &traffic = rig.Basic().flarm.traffic;
    if (traffic.count == 0)
      /* the first fix comes before the first report */
      continue;
    ASSERT_EQ(traffic.count, 1u);
    ++with_traffic;
    const FlarmTraffic &t = traffic.list[0];
    ASSERT_TRUE(t.location_available) << fixes;
    /* the absolute position lies at the reported offset */
    const GeoVector v(rig.Basic().location, t.location);
    EXPECT_NEAR(v.distance, std::hypot(t.relative_north, t.relative_east), 3);
    EXPECT_EQ(t.distance, unsigned(std::hypot(t.relative_north, t.relative_east)));
    EXPECT_TRUE(t.altitude_available);
    EXPECT_TRUE(t.climb_rate_avg30s_available);
    /* the turn rate is missing from every report: estimated, no turn */
    EXPECT_NEAR(t.turn_rate, 0, 0.5);
    if (last_distance >= 0) {
      EXPECT_LE(t.distance, last_distance);
    }
    last_distance = t.distance;
  }
  EXPECT_EQ(fixes, 28u);
  EXPECT_GE(with_traffic, 25u);
}

TEST(FlarmRange, SavedEveryTenMinutesInFlight)
{
  const auto dir = std::filesystem::temp_directory_path() /
    ("zeplor-flarm-range-10-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "flarm-range.txt").string();

  RangeFixture f;
  f.range.GetStore().path = AllocatedPath(path.c_str());

  /* a contact for 10 s, committed 30 s after it was lost */
  for (unsigned i = 0; i < 10; ++i)
    f.Step(i, true, 2000, 0);
  for (unsigned i = 10; i < 599; i += 10)
    f.Step(i, true, 0, 0, false);
  EXPECT_TRUE(f.range.GetStore().changed);
  EXPECT_FALSE(std::filesystem::exists(path)) << "saved before 10 minutes";

  f.Step(600, true, 0, 0, false);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(f.range.GetStore().changed);

  std::filesystem::remove_all(dir);
}
