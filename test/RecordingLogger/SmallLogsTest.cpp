#include "LoggerTestUtil.hpp"
#include "RecordingLogger/FlightLogger.hpp"
#include "RecordingLogger/NMEALogger.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace LoggerTest;

TEST(NMEALogger, WritesOnlyWhileEnabledIntoOneFile)
{
  const auto dir = FreshDirectory("nmea");
  NMEALogger logger;
  logger.SetDirectory(dir.c_str());

  logger.Log("$GPGGA,before");
  EXPECT_TRUE(logger.GetPath().IsNull());

  logger.Enable();
  logger.Log("$GPRMC,one");
  logger.Log("$GPGGA,two");
  logger.Disable();
  logger.Log("$GPGGA,off");
  EXPECT_TRUE(logger.Toggle());
  logger.Log("$GPGGA,three");

  const auto path = logger.GetPath();
  ASSERT_FALSE(path.IsNull());
  const std::string name = std::filesystem::path(path.c_str()).filename();
  EXPECT_EQ(name.size(), std::string("2024-07-03_10-00.nmea").size());
  EXPECT_TRUE(name.ends_with(".nmea"));
  EXPECT_EQ(ReadLines(path.c_str()),
            (std::vector<std::string>{"$GPRMC,one", "$GPGGA,two", "$GPGGA,three"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()), 1);
}

namespace {

struct FlightRig {
  std::filesystem::path path;
  FlightLogger logger;
  MoreData basic;
  DerivedInfo calculated;

  explicit FlightRig(const std::string &name)
    :path(FreshDirectory(name) / "flights.log"), logger(path.c_str()) {
    static_cast<NMEAInfo &>(basic) = MakeFix(0, HOME);
    calculated.flight.Reset();
  }

  void Tick(double t, bool flying, bool on_ground, bool replay = false) {
    static_cast<NMEAInfo &>(basic) = MakeFix(t, HOME);
    basic.gps.replay = replay;
    calculated.flight.flying = flying;
    calculated.flight.on_ground = on_ground;
    logger.Tick(basic, calculated);
  }

  std::vector<std::string> Lines() const {
    return ReadLines(path);
  }
};

} // namespace

TEST(FlightLogger, TakeOffAndLanding)
{
  FlightRig rig("flights");
  rig.Tick(36000, false, true);
  rig.Tick(36001, false, true);
  rig.Tick(36002, true, false);
  rig.Tick(36003, true, false);
  rig.Tick(36600, true, false);   /* over 300 s: reset */
  rig.Tick(36601, true, true);
  rig.Tick(36602, false, true);   /* not seen flying since the reset */
  EXPECT_EQ(rig.Lines(), std::vector<std::string>{"2024-07-03T10:00:02 start"});

  rig.Tick(36603, true, false);   /* on ground again, then flying */
  rig.Tick(36604, true, false);
  rig.Tick(36604.3, false, true);  /* 0.3 s: ignored */
  rig.Tick(36605, false, true);
  EXPECT_EQ(rig.Lines(), (std::vector<std::string>{
    "2024-07-03T10:00:02 start", "2024-07-03T10:10:03 start",
    "2024-07-03T10:10:05 landing"}));
}

TEST(FlightLogger, GapAndReplay)
{
  FlightRig rig("gap");
  rig.Tick(36000, false, true);
  rig.Tick(36001, false, true);
  rig.Tick(36302, true, false);   /* 301 s later: the take-off is lost */
  rig.Tick(36303, true, false);
  EXPECT_TRUE(rig.Lines().empty());

  FlightRig replay("replayed");
  for (unsigned t = 0; t < 5; ++t)
    replay.Tick(36000 + t, t >= 2, t < 2, true);
  EXPECT_TRUE(replay.Lines().empty());
}

/* The start-up asks whether the last run ended in the air: the last line
   counts, and only a take-off of the last day, by its stamp or, for a
   feed of another day, by the time the file was written. */
TEST(FlightLogger, EndsInFlight)
{
  /* 2024-07-03T10:00:02 */
  constexpr std::int64_t takeoff = 1720000802;
  constexpr std::int64_t DAY = 24 * 3600;
  const struct {
    const char *name, *text;
    std::int64_t now;
    std::int64_t written_ago;  /* the file's time before now */
    bool in_flight;
  } cases[] = {
    {"start", "2024-07-03T09:00:00 landing\n2024-07-03T10:00:02 start\n",
     takeoff + 60, 2 * DAY, true},
    {"no-newline", "2024-07-03T10:00:02 start", takeoff + 3600, 2 * DAY, true},
    {"landed", "2024-07-03T10:00:02 start\n2024-07-03T10:30:00 landing\n",
     takeoff + 3600, 60, false},
    {"long-ago", "2024-07-03T10:00:02 start\n", takeoff + 2 * DAY, 2 * DAY, false},
    {"old-fixes-written-now", "2024-07-03T10:00:02 start\n", takeoff + 400 * DAY,
     60, true},
    {"old-fixes-written-yesterday", "2024-07-03T10:00:02 start\n",
     takeoff + 400 * DAY, DAY + 60, false},
    {"empty", "", takeoff, 60, false},
    {"garbage", "start\n", takeoff, 60, false},
  };
  for (const auto &c : cases) {
    const auto path = FreshDirectory(std::string("ends-") + c.name) / "flights.log";
    std::ofstream(path) << c.text;
    const timespec times[2] = {{c.now - c.written_ago, 0}, {c.now - c.written_ago, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(FlightLogEndsInFlight(path.c_str(), c.now), c.in_flight) << c.name;
  }
  EXPECT_FALSE(FlightLogEndsInFlight((FreshDirectory("ends-missing") / "flights.log").c_str(),
                                     takeoff));
}

/* A run that ends in the air notes it with the wall-clock time, whatever
   the fixes' dates; one that ends on the ground removes the note. */
TEST(FlightLogger, RunEndNote)
{
  constexpr std::int64_t now = 1800000000, DAY = 24 * 3600;
  const auto path = FreshDirectory("run-end") / "run-end";

  NoteRunEnd(path.c_str(), true, now);
  const struct {
    const char *name;
    std::int64_t asked;
    bool in_flight;
  } cases[] = {
    {"at once", now, true},
    {"next morning", now + DAY - 60, true},
    {"a day later", now + DAY, false},
    {"a clock set back", now - 3600, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(RunEndNoteSaysInFlight(path.c_str(), c.asked), c.in_flight) << c.name;

  NoteRunEnd(path.c_str(), false, now + 60);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(RunEndNoteSaysInFlight(path.c_str(), now + 60));
  /* nothing to remove is no error */
  NoteRunEnd(path.c_str(), false, now + 120);

  for (const char *text : {"in flight \n", "in flight 12x\n", "landed 1800000000\n", ""}) {
    std::ofstream(path, std::ios::trunc) << text;
    EXPECT_FALSE(RunEndNoteSaysInFlight(path.c_str(), now)) << text;
  }
}

/* The same question to the IGC logger's files: the newest of its own
   files counts, when written to within the hour and cut off after a
   fix rather than signed. */
TEST(FlightLogger, RecordingEndsInFlight)
{
  namespace fs = std::filesystem;
  using namespace std::chrono_literals;
  const std::int64_t now = std::time(nullptr);
  constexpr const char *header = "AZPLAAA\r\nHFDTEDATE:030724,01\r\n";
  constexpr const char *fix = "B1000024700000N00800000EA0050000500\r\n";
  constexpr const char *signature = "GABCDEF0123456789\r\nG0123456789ABCDEF\r\n";

  /* name and text of each file, oldest first; the hours after now when
     the question is asked */
  const struct {
    const char *name;
    std::vector<std::pair<const char *, std::string>> files;
    std::int64_t later;
    bool in_flight;
  } cases[] = {
    {"cut-off", {{"2024-07-03-ZPL-AAA-01.igc", std::string(header) + fix}}, 0, true},
    {"signed", {{"2024-07-03-ZPL-AAA-01.igc", std::string(header) + fix + signature}},
     0, false},
    /* the file is written after "now" was read: a minute's margin */
    {"an-hour-ago", {{"2024-07-03-ZPL-AAA-01.igc", std::string(header) + fix}},
     3600 + 60, false},
    {"no-fix", {{"2024-07-03-ZPL-AAA-01.igc", header}}, 0, false},
    {"newer-signed", {{"2024-07-03-ZPL-AAA-01.igc", std::string(header) + fix},
                      {"2024-07-03-ZPL-AAA-02.igc", std::string(header) + fix + signature}},
     0, false},
    {"older-signed", {{"2024-07-03-ZPL-AAA-01.igc", std::string(header) + fix + signature},
                      {"2024-07-03-ZPL-AAA-02.igc", std::string(header) + fix}},
     0, true},
    /* a recorder's download is not the logger's */
    {"download", {{"2024-07-03-LXN-ABC-01.igc", std::string(header) + fix}}, 0, false},
    {"empty", {}, 0, false},
  };
  for (const auto &c : cases) {
    const auto dir = FreshDirectory(std::string("recording-") + c.name);
    std::size_t age = c.files.size();
    for (const auto &[name, text] : c.files) {
      const auto path = dir / name;
      std::ofstream(path, std::ios::binary) << text;
      /* one minute older than the next one */
      fs::last_write_time(path, fs::last_write_time(path) - 1min * --age);
    }
    EXPECT_EQ(RecordingEndsInFlight(dir.c_str(), now + c.later), c.in_flight)
      << c.name;
  }
}
