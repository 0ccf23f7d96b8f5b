#include "RecordingLogbook/LogbookUpdate.hpp"
#include "RecordingLogbook/LogbookFile.hpp"
#include "RecordingLogbook/GlueLogbook.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/PlaneFile.hpp"
#include "FlightData/Profile/PolarStore.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "support/ReplayHarness.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace TestUtil;
namespace fs = std::filesystem;

namespace {

const fs::path DATA = ZEPLOR_SHARED_DATA_DIR "/igc";

std::string
IgcLocation(const GeoPoint &p)
{
  const auto part = [](double deg, unsigned width, char pos, char neg) {
    const long thousandths = std::lround(std::fabs(deg) * 60000);
    return fmt::format("{:0{}}{:05}{}", thousandths / 60000, width,
                       thousandths % 60000, deg < 0 ? neg : pos);
  };
  return part(p.latitude.Degrees(), 2, 'N', 'S') +
    part(p.longitude.Degrees(), 3, 'E', 'W');
}

/**
 * A small IGC file of one flight: standing, rolling, an aerotow, a glide
 * eastwards and the landing, one fix a second, beginning at @p start
 * (seconds of the day; may cross midnight).
 */
std::string
MakeIgc(std::string_view a_record, unsigned start, unsigned glide = 900,
        bool land = true, BrokenDate date = {2024, 7, 14})
{
  std::string s = fmt::format("A{}\r\nHFDTE{:02}{:02}{:02}\r\nHFPLTPILOTINCHARGE:Test Pilot\r\n",
                              a_record, date.day, date.month, date.year % 100);
  GeoPoint p = GeoPoint::FromDegrees(11.5, 47.7);
  double alt = 600;
  unsigned t = start;
  const auto fix = [&](double speed, double climb) {
    p = GeoVector(speed, Angle::Degrees(90)).EndPoint(p);
    alt += climb;
    const unsigned tod = t++ % 86400;
    s += fmt::format("B{:02}{:02}{:02}{}A{:05}{:05}\r\n", tod / 3600, tod / 60 % 60,
                     tod % 60, IgcLocation(p), int(alt), int(alt));
  };

  for (unsigned i = 0; i < 60; ++i)
    fix(0, 0);
  for (unsigned i = 0; i < 15; ++i)
    fix(20, 0);
  for (unsigned i = 0; i < 300; ++i)
    fix(30, 2);
  for (unsigned i = 0; i < glide; ++i)
    fix(30, -0.5);
  if (land) {
    for (unsigned i = 0; i < 20; ++i)
      fix(20. * (19 - i) / 20, 0);
    for (unsigned i = 0; i < 120; ++i)
      fix(0, 0);
  }
  return s;
}

/** A recording in which nothing moves. */
std::string
MakeGroundIgc()
{
  std::string s = "AZPLAAA\r\nHFDTE140724\r\n";
  for (unsigned i = 0; i < 300; ++i)
    s += fmt::format("B1000{:02}4742000N01130000EA0060000600\r\n", i % 60);
  return s;
}

/** Cancels once the progress reached @p at. */
class CancelAt final : public QuietOperationEnvironment {
  const unsigned at;
  unsigned position = 0;

public:
  explicit CancelAt(unsigned _at) noexcept :at(_at) {}

  bool IsCancelled() const noexcept override {
    return position >= at;
  }

  void SetProgressPosition(unsigned p) noexcept override {
    position = p;
  }
};

struct DataDir : TempDir {
  DataDir() :TempDir("logbook-update") {
    fs::create_directories(path / "igc");
    fs::create_directories(path / "logs");
  }

  Path Book() const { return Path(book.c_str()); }
  Path Index() const { return Path(index.c_str()); }

  fs::path book = path / "logbook.csv", index = path / "logbook-files.txt";

  std::vector<Logbook::NewFile> NewFiles() const {
    std::vector<AllocatedPath> folders;
    folders.push_back(AllocatedPath{(path / "igc").c_str()});
    folders.push_back(AllocatedPath{(path / "logs").c_str()});
    return Logbook::FindNewFiles(Index(), folders);
  }

  UpdateResult Update(OperationEnvironment &env,
                      std::optional<GlidePolar> polar = std::nullopt) {
    UpdateOptions options;
    options.igc_folder = AllocatedPath{(path / "igc").c_str()};
    options.move_no_flight = true;
    AnalysisSettings settings;
    settings.recorder_ids = {"LXVJNI"};
    settings.polar = polar;
    LogbookUpdateJob job{NewFiles(), std::move(settings), std::move(options),
                         Book(), Index()};
    job.Run(env);
    return job.result;
  }

  UpdateResult Update() {
    QuietOperationEnvironment env;
    return Update(env);
  }
};

/** The polar of a plane made from a built-in polar, as the glide
    computer has it. */
GlidePolar
ListPolar(std::string_view name)
{
  for (const auto &item : PolarStore::GetAll()) {
    if (name != item.name)
      continue;
    const PolarRecord record = item.ToPolarRecord();
    Plane plane{};
    plane.reference_mass = record.reference_mass;
    plane.empty_mass = item.empty_mass;
    plane.max_ballast = record.max_ballast;
    plane.polar_shape = record.shape;
    plane.max_speed = record.v_no > 0 ? record.v_no : record.shape[2].v;
    plane.handicap = item.handicap;
    ComputerSettings settings;
    GlidePolar polar{0};
    PlaneFile::ApplyToSettings(plane, settings, polar);
    return polar;
  }
  ADD_FAILURE() << name;
  return GlidePolar{0};
}

} // namespace

TEST(LogbookUpdate, RealFlightsGiveOneRowEach)
{
  struct Case {
    const char *file;
    BrokenDate date;
    /** hours of flight, about */
    double hours;
    /** free distance, km, at least */
    double min_km;
  } const cases[] = {
    {"654G6NG1.IGC", {2016, 5, 4}, 10.8, 700},
    {"MD_85ugkjj1.IGC", {2018, 5, 30}, 3.5, 250},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    QuietOperationEnvironment env;
    const auto result = AnalyseFile(Path((DATA / c.file).c_str()),
                                    AnalysisSettings{}, env);
    ASSERT_EQ(result.recordings.size(), 1u);
    const LogbookEntry &e = result.recordings[0].entry;
    EXPECT_EQ(BrokenDate(e.takeoff), c.date);
    ASSERT_TRUE(e.HasDuration());
    EXPECT_NEAR(e.GetDuration() / 3600., c.hours, 1.5) << FormatLogbookRow(e);
    EXPECT_GT(e.free_distance / 1000, c.min_km);
    EXPECT_GT(e.free_speed, 40);
    EXPECT_LT(e.free_speed, 200);
    EXPECT_GT(e.dmst_points, 0);
    EXPECT_GT(e.max_altitude, 1000);
    EXPECT_EQ(e.log_file, c.file);
    EXPECT_EQ(e.file_type, "IGC");
    EXPECT_EQ(e.recorder_code, "FLA");
    EXPECT_FALSE(e.takeoff_place.empty());
    EXPECT_FALSE(result.recordings[0].track.empty());
  }
}

/* The analysis of a past flight runs its own glide computer: none of it
   reaches the pilot (status messages, sounds, glide-computer events) or
   the IGC logger of the flight being recorded. */
TEST(LogbookUpdate, AnalysisPostsNothing)
{
  std::vector<std::string> posted;
  const auto note = [&posted](std::string what) {
    posted.push_back(std::move(what));
  };
  decltype(add_status_message)::Scoped message{
    add_status_message, [&](const char *text, const char *) {
      note(std::string{"message "} + text);
    }};
  decltype(play_resource)::Scoped sound{
    play_resource, [&](const char *name) { note(std::string{"sound "} + name); }};
  decltype(queue_glide_computer_event)::Scoped event{
    queue_glide_computer_event, [&](unsigned e) {
      note(std::string{"event "} + glide_computer_event_names[e]);
    }};
  decltype(logger_reset)::Scoped reset{logger_reset, [&] { note("logger reset"); }};
  decltype(logger_start_task)::Scoped start{
    logger_start_task, [&](const MoreData &) { note("logger start"); }};
  decltype(logger_fast_ticks)::Scoped fast{
    logger_fast_ticks, [&] { note("logger fast ticks"); }};

  /* long flights with many wind changes, and a small made-up one */
  TempDir dir{"logbook-quiet"};
  WriteFile(dir / "small.igc", MakeIgc("ZPLAAA", 10 * 3600));
  for (const fs::path &file : {DATA / "654G6NG1.IGC", DATA / "MD_85ugkjj1.IGC",
                               fs::path{dir / "small.igc"}}) {
    SCOPED_TRACE(file.filename().string());
    QuietOperationEnvironment env;
    const auto result = AnalyseFile(Path(file.c_str()), AnalysisSettings{}, env);
    EXPECT_EQ(result.recordings.size(), 1u);
  }

  EXPECT_EQ(posted, std::vector<std::string>{});
}

TEST(LogbookUpdate, OneFlightInTwoFilesAndTidyingUp)
{
  DataDir dir;
  const std::string flight = MakeIgc("LXVJNI", 36000);
  WriteFile(dir / "igc" / "2024-07-14-LXV-JNI-01.igc", flight);
  /* the same flight from another recorder, still in "logs" */
  WriteFile(dir / "logs" / "2024-07-14-ZPL-AAA-01.igc", MakeIgc("ZPLAAA", 36030));
  WriteFile(dir / "logs" / "ground.igc", MakeGroundIgc());
  /* a name that "igc" has already stays in "logs" */
  WriteFile(dir / "igc" / "dup.igc", MakeIgc("XCSAAA", 50000, 600));
  WriteFile(dir / "logs" / "dup.igc", MakeIgc("XCSAAA", 50000, 600));

  auto result = dir.Update();
  EXPECT_EQ(result.files_read, 5u);
  /* the file without a flight goes on into "igc/no-flight" */
  EXPECT_EQ(result.moved_to_igc, 2u);
  EXPECT_EQ(result.moved_to_no_flight, 1u);
  EXPECT_FALSE(result.rest_follows);
  EXPECT_TRUE(fs::exists(dir / "igc" / "2024-07-14-ZPL-AAA-01.igc"));
  EXPECT_TRUE(fs::exists(dir / "igc" / "no-flight" / "ground.igc"));
  EXPECT_TRUE(fs::exists(dir / "logs" / "dup.igc"));

  auto rows = ReadLogbook(dir.Book());
  ASSERT_EQ(rows.size(), 2u);
  /* the count in the status message is the rows: two files of one
     flight and two copies of another give two */
  EXPECT_EQ(result.flights, 2u);
  EXPECT_EQ(rows[0].log_file, "2024-07-14-LXV-JNI-01.igc");
  EXPECT_EQ(rows[0].other_files, "2024-07-14-ZPL-AAA-01.igc");
  EXPECT_EQ(rows[0].pilot, "Test Pilot");
  EXPECT_EQ(rows[0].launch, LaunchType::AEROTOW);
  EXPECT_GT(rows[0].free_distance, 20000);
  EXPECT_EQ(rows[1].log_file, "dup.igc");
  EXPECT_EQ(rows[1].other_files, "");

  /* nothing is new now; a file that grew is analysed again, not doubled */
  EXPECT_TRUE(dir.NewFiles().empty());
  WriteFile(dir / "igc" / "2024-07-14-LXV-JNI-01.igc", flight + "LXXXgrown\r\n");
  result = dir.Update();
  EXPECT_EQ(result.files_read, 1u);
  EXPECT_EQ(result.flights, 0u);
  EXPECT_EQ(ReadLogbook(dir.Book()).size(), 2u);
}

TEST(LogbookUpdate, CancelDuringTheThirdFile)
{
  DataDir dir;
  for (unsigned i = 0; i < 10; ++i)
    WriteFile(dir / "igc" / fmt::format("f{}.igc", i),
              MakeIgc("XCSAAA", 30000 + i * 3000, i == 2 ? 6000 : 300));

  CancelAt env{2};
  const auto result = dir.Update(env);
  EXPECT_TRUE(result.rest_follows);
  EXPECT_EQ(result.files_read, 2u);
  EXPECT_EQ(ReadLogbook(dir.Book()).size(), 2u);
  EXPECT_EQ(ReadLogbookIndex(dir.Index()).size(), 2u);
  EXPECT_EQ(dir.NewFiles().size(), 8u);

  EXPECT_NE(FormatUpdateMessage(result, 10).find("(the rest follows at the next start)"),
            std::string::npos);
}

TEST(LogbookUpdate, RecordingsThatEndOddly)
{
  QuietOperationEnvironment env;
  TempDir dir{"logbook-odd"};

  /* killed in the air */
  WriteFile(dir / "killed.igc", MakeIgc("XCSAAA", 36000, 600, false));
  auto result = AnalyseFile(Path((dir / "killed.igc").c_str()), AnalysisSettings{}, env);
  ASSERT_EQ(result.recordings.size(), 1u);
  EXPECT_NE(result.recordings[0].entry.remark.find("recording ended in flight"),
            std::string::npos);
  EXPECT_TRUE(result.recordings[0].entry.HasDuration());

  /* over midnight UTC */
  WriteFile(dir / "night.igc", MakeIgc("XCSAAA", 86400 - 600, 900));
  result = AnalyseFile(Path((dir / "night.igc").c_str()), AnalysisSettings{}, env);
  ASSERT_EQ(result.recordings.size(), 1u);
  const auto &e = result.recordings[0].entry;
  EXPECT_EQ(BrokenDate(e.takeoff), BrokenDate(2024, 7, 14));
  EXPECT_EQ(BrokenDate(e.landing), BrokenDate(2024, 7, 15));
  EXPECT_NEAR(e.GetDuration(), 15 + 300 + 900 + 20, 30);

  /* unreadable */
  EXPECT_ANY_THROW(AnalyseFile(Path((dir / "none.igc").c_str()), AnalysisSettings{}, env));
}

TEST(LogbookUpdate, MoveIntoFolderNeverReplaces)
{
  TempDir dir{"logbook-move"};
  WriteFile(dir / "a" / "x.igc", "new");
  WriteFile(dir / "b" / "x.igc", "old");
  EXPECT_FALSE(MoveIntoFolder(Path((dir / "a" / "x.igc").c_str()),
                              Path((dir / "b").c_str())));
  EXPECT_EQ(ReadFile(dir / "b" / "x.igc"), "old");

  const auto moved = MoveIntoFolder(Path((dir / "a" / "x.igc").c_str()),
                                    Path((dir / "c" / "d").c_str()));
  ASSERT_TRUE(moved);
  EXPECT_EQ(ReadFile(moved->c_str()), "new");
}

/* A paraglider's file with the paraglider's polar: one flight of almost
   three hours, scored whole. */
TEST(LogbookUpdate, ParagliderFlightWithItsPolar)
{
  DataDir dir;
  fs::copy_file(DATA / "invalid_a_field.igc", dir / "igc" / "para.igc");
  const GlidePolar polar = ListPolar("Para EN B/DHV12");
  ASSERT_TRUE(polar.IsValid());

  QuietOperationEnvironment env;
  const auto result = dir.Update(env, polar);
  EXPECT_EQ(result.flights, 1u);
  const auto rows = ReadLogbook(dir.Book());
  ASSERT_EQ(rows.size(), 1u);
  const LogbookEntry &e = rows[0];
  ASSERT_TRUE(e.HasDuration()) << FormatLogbookRow(e);
  EXPECT_NEAR(e.GetDuration() / 60., 170, 10) << FormatLogbookRow(e);
  EXPECT_GT(e.free_distance, 55000) << FormatLogbookRow(e);
  /* it begins in the air, a second after the launch */
  EXPECT_EQ(e.remark, "recording began in flight");
  EXPECT_EQ(e.launch, LaunchType::UNKNOWN);
}

namespace {

/** The rows the live recorder writes of a flight whose fixes come from a
    device, one by one, followed by three minutes on the ground. */
std::vector<LogbookEntry>
LiveRows(const fs::path &file, const GlidePolar &polar, const fs::path &book)
{
  ComputerSettings settings = ReplayRig::WithoutContest();
  settings.logger.enable_flight_logger = true;
  settings.polar.glide_polar_task = polar;

  UIBlackboard blackboard;
  blackboard.SetComputerSettings() = settings;
  GlueLogbook glue{blackboard, nullptr, nullptr, Path(book.c_str())};
  ReplayRig rig{settings};

  const auto feed = [&](const NMEAInfo &r) {
    rig.Feed(r);
    MoreData basic = rig.Basic();
    basic.gps.replay = false;
    basic.gps.real = true;
    glue.OnCalculatedUpdate(basic, rig.Calculated());
  };

  IgcReplaySource source{file.string()};
  NMEAInfo r, last;
  while (source.Next(r)) {
    feed(r);
    last = r;
  }

  for (unsigned i = 1; i <= 180; ++i) {
    NMEAInfo x = last;
    const double t = last.time + i;
    StampReplayRecord(x, t);
    x.SetTimeOfDay(t);
    x.location_available.Update(t);
    x.gps_altitude_available.Update(t);
    if (x.pressure_altitude_available)
      x.pressure_altitude_available.Update(t);
    x.ground_speed = 0;
    x.ground_speed_available.Update(t);
    feed(x);
  }

  return ReadLogbook(Path(book.c_str()));
}

} // namespace

/* The row the live recorder writes at the landing and the row the file
   analysis finds in the same fixes are one row: the same take-off, place,
   launch and landing, distances alike; merging the one into the other
   changes nothing. */
TEST(LogbookUpdate, LiveRowAndFileRowAgree)
{
  struct Case {
    const char *file;
    const char *polar;
  } const cases[] = {
    {"654G6NG1.IGC", "LS-8 (15m)"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir{"logbook-live"};
    const GlidePolar polar = ListPolar(c.polar);
    const auto live = LiveRows(DATA / c.file, polar, dir / "logbook.csv");
    ASSERT_EQ(live.size(), 1u);

    AnalysisSettings settings;
    settings.polar = polar;
    QuietOperationEnvironment env;
    const auto analysis = AnalyseFile(Path((DATA / c.file).c_str()), settings, env);
    ASSERT_EQ(analysis.recordings.size(), 1u);

    const LogbookEntry &a = live[0], &b = analysis.recordings[0].entry;
    SCOPED_TRACE(FormatLogbookRow(a));
    SCOPED_TRACE(FormatLogbookRow(b));
    EXPECT_EQ(a.takeoff, b.takeoff);
    EXPECT_EQ(a.takeoff_place, b.takeoff_place);
    EXPECT_FALSE(a.takeoff_place.empty());
    EXPECT_EQ(a.landing, b.landing);
    EXPECT_EQ(a.landing_place, b.landing_place);
    EXPECT_EQ(a.release, b.release);
    EXPECT_EQ(a.launch, b.launch);
    EXPECT_EQ(a.launch, LaunchType::AEROTOW);
    EXPECT_EQ(a.remark, b.remark);
    EXPECT_EQ(a.max_altitude, b.max_altitude);
    EXPECT_NEAR(a.free_distance, b.free_distance, 0.002 * b.free_distance);
    EXPECT_NEAR(a.dmst_distance, b.dmst_distance, 0.002 * b.dmst_distance);
    EXPECT_EQ(a.dmst_shape, b.dmst_shape);

    /* the start-up's analysis of the file finds the live row */
    unsigned added = 99;
    MergeIntoLogbook(Path((dir / "logbook.csv").c_str()), {b}, {}, &added);
    EXPECT_EQ(added, 0u);
    const auto rows = ReadLogbook(Path((dir / "logbook.csv").c_str()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].takeoff, a.takeoff);
    EXPECT_EQ(rows[0].launch, a.launch);
  }
}
