#include "RecordingLogbook/LogbookRecorder.hpp"
#include "RecordingLogbook/GlueLogbook.hpp"
#include "RecordingLogbook/LogbookFile.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "support/ReplayHarness.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace TestUtil;

namespace {

const GeoPoint FIELD = GeoPoint::FromDegrees(11.5, 47.7);

struct Collector final : LogbookRecorder::Handler {
  std::vector<LogbookEntry> flights;

  void FillCrew(LogbookEntry &e) override { e.pilot = "Pilot"; }
  std::string GetPlaceName(const GeoPoint &location) override {
    return ::GetPlaceName(nullptr, location, CoordinateFormat::DD_DDDDD);
  }
  std::optional<double> GetFieldElevation(const GeoPoint &) override {
    return std::nullopt;
  }
  std::string GetLogFile() override { return "2024-06-01-ZPL-AAA-01.igc"; }
  void FillRecorder(LogbookEntry &e) override { e.recorder_code = "ZPL"; }
  void OnFlight(const LogbookEntry &e) override { flights.push_back(e); }
};

/** Engine noise above 500 in [from, to) of the flight's records. */
void
SetEngine(SyntheticFlight &flight, double from, double to)
{
  for (auto &r : flight.records) {
    r.engine_noise_level = r.time >= from && r.time < to ? 800 : 50;
    r.engine_noise_level_available.Update(r.clock);
  }
}

/** Without the contest, with the log book's flight score. */
ComputerSettings
ScoredSettings() noexcept
{
  ComputerSettings settings = ReplayRig::WithoutContest();
  settings.logger.enable_flight_logger = true;
  return settings;
}

/**
 * @param every the recorder sees the first fix and every so many after
 * it, as the UI does when fixes come faster than it takes them
 */
std::vector<LogbookEntry>
Record(const SyntheticFlight &flight,
       const ComputerSettings &settings = ScoredSettings(), unsigned every = 1)
{
  ReplayRig rig(settings);
  Collector collector;
  LogbookRecorder recorder{collector};
  unsigned i = 0;
  for (const auto &r : flight.records) {
    rig.Feed(r);
    if (i++ % every == 0)
      recorder.OnFix(rig.Basic(), rig.Calculated());
  }
  return collector.flights;
}

constexpr double START = 36000;

} // namespace

TEST(LogbookRecorder, LaunchMethods)
{
  struct Case {
    const char *name;
    std::function<void(SyntheticFlight &)> launch;
    char letter;
  } const cases[] = {
    {"aerotow", [](SyntheticFlight &f) { f.AeroTow(300, 30, 2); }, 'F'},
    {"winch 300 m", [](SyntheticFlight &f) { f.AeroTow(40, 25, 7.5); }, 'W'},
    {"winch 200 m", [](SyntheticFlight &f) { f.AeroTow(40, 25, 5); }, 'F'},
    {"self-launch", [](SyntheticFlight &f) {
       f.AeroTow(400, 30, 2);
     }, 'E'},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SyntheticFlight f(FIELD, 600, START);
    f.Stand(60).GroundRoll(15, 20);
    c.launch(f);
    f.Glide(600, 30, 0.5).Landing(20, 120);
    if (c.letter == 'E')
      /* from a minute after the take-off, for four minutes */
      SetEngine(f, START + 75 + 60, START + 75 + 300);

    const auto flights = Record(f);
    ASSERT_EQ(flights.size(), 1u);
    const LogbookEntry &e = flights[0];
    EXPECT_EQ(LaunchTypeLetter(e.launch), c.letter);
    EXPECT_TRUE(e.HasDuration());
    EXPECT_NEAR(e.GetDuration(), f.GetTime() - START - 60 - 120, 60);
    EXPECT_FALSE(e.takeoff_place.empty());
    EXPECT_FALSE(e.landing_place.empty());
    EXPECT_EQ(e.pilot, "Pilot");
    EXPECT_EQ(e.log_file, "2024-06-01-ZPL-AAA-01.igc");
    EXPECT_EQ(e.file_type, "IGC");
    EXPECT_EQ(e.recorder_code, "ZPL");
    EXPECT_GT(e.max_altitude, 600);
    EXPECT_GT(e.free_distance, 10000);
    EXPECT_EQ(e.remark, "");
    if (c.letter == 'F') {
      EXPECT_TRUE(e.release.IsPlausible());
    }
  }
}

/* A recorder's pressure altitude lies 170 m below the GPS altitude that
   the navigation uses: a slow climb is no winch launch. */
TEST(LogbookRecorder, PressureAltitudeBesideGpsAltitude)
{
  SyntheticFlight f(FIELD, 600, START);
  f.Stand(60).GroundRoll(15, 20).AeroTow(40, 25, 5);
  f.Glide(600, 30, 0.5).Landing(20, 120);
  for (auto &r : f.records) {
    r.pressure_altitude = r.gps_altitude - 170;
    r.pressure_altitude_available.Update(r.clock);
  }

  ComputerSettings settings = ScoredSettings();
  settings.nav_baro_altitude_enabled = false;
  const auto flights = Record(f, settings);
  ASSERT_EQ(flights.size(), 1u);
  EXPECT_EQ(LaunchTypeLetter(flights[0].launch), 'F');
}

TEST(LogbookRecorder, StartedInTheAir)
{
  SyntheticFlight f(FIELD, 1000, START);
  f.Glide(900, 30, 0.5).Landing(20, 120);

  const auto flights = Record(f);
  ASSERT_EQ(flights.size(), 1u);
  EXPECT_EQ(flights[0].launch, LaunchType::UNKNOWN);
  EXPECT_EQ(flights[0].remark, "recording began in flight");
  EXPECT_TRUE(flights[0].takeoff_place.empty());
}

/* Fed faster than the UI takes the fixes, the recorder saw none that said
   "on ground": a fix before the take-off still tells that the program
   ran on the ground.  Without terrain and fields nothing else could. */
TEST(LogbookRecorder, TakeoffSeenThroughSampledFixes)
{
  SyntheticFlight f(FIELD, 600, START);
  f.Stand(60).GroundRoll(15, 20).AeroTow(300, 30, 2).Glide(600, 30, 0.5)
    .Landing(20, 400);

  /* the first fix, one in the take-off run, then one in 65 */
  const auto flights = Record(f, ScoredSettings(), 65);
  ASSERT_EQ(flights.size(), 1u);
  EXPECT_EQ(flights[0].remark, "");
  EXPECT_FALSE(flights[0].takeoff_place.empty());
  EXPECT_EQ(flights[0].launch, LaunchType::AEROTOW);
}

TEST(LogbookRecorder, TwoFlightsTenMinutesApart)
{
  SyntheticFlight f(FIELD, 600, START);
  for (unsigned i = 0; i < 2; ++i)
    f.Stand(60).GroundRoll(15, 20).AeroTow(200, 30, 2).Glide(400, 30, 1)
      .Landing(20, 600);

  const auto flights = Record(f);
  ASSERT_EQ(flights.size(), 2u);
  EXPECT_LT(flights[0].landing, flights[1].takeoff);
}

TEST(LogbookRecorder, ToDateTime)
{
  MoreData basic;
  basic.Reset();
  basic.time = 3600.7;
  basic.date_time_utc = {2024, 6, 1, 1, 0, 0};
  EXPECT_EQ(LogbookRecorder::ToDateTime(basic, 3000.2), BrokenDateTime(2024, 6, 1, 0, 50, 0));
  EXPECT_EQ(LogbookRecorder::ToDateTime(basic, -1), basic.date_time_utc);
}

TEST(GlueLogbook, LiveFlightIsWrittenReplayIsNot)
{
  TempDir dir{"logbook"};
  const auto path = dir / "logbook.csv";

  SyntheticFlight f(FIELD, 600, START);
  f.Stand(60).GroundRoll(15, 20).AeroTow(300, 30, 2).Glide(600, 30, 0.5)
    .Landing(20, 180);

  for (const bool replay : {true, false}) {
    SCOPED_TRACE(replay);
    UIBlackboard blackboard;
    blackboard.SetComputerSettings().SetDefaults();
    GlueLogbook glue(blackboard, nullptr, nullptr, Path(path.c_str()));

    ReplayRig rig(ScoredSettings());
    for (auto r : f.records) {
      rig.Feed(r);
      MoreData basic = rig.Basic();
      basic.gps.replay = replay;
      basic.gps.real = !replay;
      glue.OnCalculatedUpdate(basic, rig.Calculated());
    }

    if (replay) {
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      const auto rows = ReadLogbook(Path(path.c_str()));
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].launch, LaunchType::AEROTOW);
      EXPECT_TRUE(rows[0].release.IsPlausible());
      EXPECT_GT(rows[0].free_distance, 10000);
    }
  }
}

TEST(IgcHeader, Summary)
{
  TempDir dir{"igc"};
  const auto path = dir / "a.igc";
  WriteFile(path, "ALXVJNI:1\r\nHFDTE150723\r\nHFPLTPILOTINCHARGE: Anna Berg  \r\n"
                  "HFCM2CREW2:NONE\r\nHFGTYGLIDERTYPE:LS 8\r\nHFGIDGLIDERID:D-1234\r\n"
                  "HFCIDCOMPETITIONID:XY\r\nHFFTYFRTYPE:LXNAV,LX9000\r\n"
                  "B1000004740000N01130000EA0050000500\r\nHFPLTPILOT:Late\r\n");
  const auto h = ReadIgcHeader(Path(path.c_str()));
  EXPECT_EQ(h.manufacturer, "LXV");
  EXPECT_EQ(h.serial, "JNI");
  EXPECT_EQ(h.pilot, "Anna Berg");
  EXPECT_EQ(h.copilot, "");
  EXPECT_EQ(h.glider_type, "LS 8");
  EXPECT_EQ(h.glider_id, "D-1234");
  EXPECT_EQ(h.competition_id, "XY");
  EXPECT_EQ(h.recorder_type, "LXNAV,LX9000");

  EXPECT_EQ(ReadIgcHeader(Path((dir / "none.igc").c_str())).manufacturer, "");
}
