#include "support/ProgramHarness.hpp"
#include "support/IgcChecker.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/InputNames.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Recording/IGC/GRecord.hpp"
#include "RecordingLogger/Logger.hpp"
#include "RecordingLogger/LoggerEvents.hpp"
#include "RecordingLogger/NMEALogger.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

bool
ReadCalculated(E2E::Program &program, DerivedInfo &calculated)
{
  return program.OnUI([&]{ calculated = GetUIBlackboard().Calculated(); });
}

std::vector<std::string>
FilesIn(const std::filesystem::path &dir)
{
  std::vector<std::string> names;
  if (std::filesystem::is_directory(dir))
    for (const auto &e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename());
  return names;
}

/** The seconds after 10:00 of the flight log's @p event lines of
    2024-06-01 between 10:00 and 10:59. */
std::vector<unsigned>
EventSecondsAfterTen(const std::string &log, std::string_view event)
{
  std::vector<unsigned> result;
  std::istringstream in{log};
  for (std::string line; std::getline(in, line);) {
    unsigned minute, second;
    char name[16];
    if (std::sscanf(line.c_str(), "2024-06-01T10:%2u:%2u %15s", &minute,
                    &second, name) == 3 &&
        name == event && minute < 60 && second < 60)
      result.push_back(minute * 60 + second);
  }
  return result;
}

} // namespace

/* Ground roll, take-off, five minutes of flight, landing, fed over TCP,
   with no input file (the built-in bindings start and stop the recorder):
   one signed IGC file, the raw lines in the NMEA log, the take-off and
   the landing in the flight log. */
TEST(Program, ShortFlightIsRecorded)
{
  E2E::Program program;
  program.Profile("UTCOffsetSigned", "0");
  program.Profile("LocalTimeSource", "0");
  program.Profile("EnableNMEALogger", "1");
  program.Profile("EnableFlightLogger", "1");
  program.Profile("LoggerTimeStepCruise", "2");
  program.Profile("LoggerID", "e2e");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  constexpr double lat0 = 47, lon0 = 8;
  constexpr double metres_per_degree = 6371000 * M_PI / 180;
  double north = 0;
  int altitude = 500;
  unsigned t = 10 * 3600;
  E2E::IgcFix last{};
  bool have_last = false;
  std::vector<std::string> sent;
  bool was_flying = false, took_off = false, landed = false;

  /* circling after the roll: every fix within 200 m of the others, so
     that the logger's tick (twice a second, whatever the fixes' pace)
     never takes them for a jump */
  constexpr double radius = 80;
  double angle = 0;
  const auto send = [&](double speed, int climb, bool circle = false) {
    if (circle)
      angle += speed * 2 / radius;
    else
      north += speed * 2;
    altitude += climb * 2;
    t += 2;
    /* the circle starts where the roll ended */
    const double n = north - radius + radius * std::cos(angle);
    const double e = radius * std::sin(angle);
    const E2E::IgcFix fix{t, lat0 + n / metres_per_degree,
                          lon0 + e / (metres_per_degree * std::cos(lat0 * M_PI / 180)),
                          altitude, altitude, true};
    for (const auto &s : E2E::FixSentences(fix, have_last ? &last : nullptr, "010624")) {
      ASSERT_TRUE(program.SendNMEA(s));
      sent.push_back(s);
    }
    last = fix;
    have_last = true;

    /* at most ten fixes a second */
    std::this_thread::sleep_for(100ms);
    DerivedInfo c;
    ASSERT_TRUE(ReadCalculated(program, c));
    /* the built-in take-off and landing bindings run "AutoLogger" */
    if (c.flight.flying && !was_flying)
      took_off = true;
    else if (!c.flight.flying && was_flying)
      landed = true;
    was_flying = c.flight.flying;
  };

  for (unsigned i = 0; i < 20; ++i)
    send(0, 0);        /* standing */
  /* an LX vario's polar line never enters the NMEA log */
  ASSERT_TRUE(program.SendNMEA("LXWP2,1.5,1.11,13,2.96,-3.03,1.35,45"));
  for (unsigned i = 0; i < 10; ++i)
    send(20, 0);       /* ground roll */
  for (unsigned i = 0; i < 75; ++i)
    send(20, 2, true);   /* five minutes in the air, up and down again */
  for (unsigned i = 0; i < 75; ++i)
    send(20, -2, true);
  for (unsigned i = 0; i < 40 && !landed; ++i)
    send(0, 0);        /* landed, standing */
  for (unsigned i = 0; i < 8; ++i)
    send(0, 0);

  EXPECT_TRUE(took_off);
  EXPECT_TRUE(landed);

  bool active = true;
  ASSERT_TRUE(program.OnUI([&]{ active = backend_components->igc_logger->IsLoggerActive(); }));
  EXPECT_FALSE(active);

  EXPECT_EQ(program.Stop(), 0);

  const std::filesystem::path data = program.DataPath();

  /* one IGC file, valid, signed, readable by an outside reader */
  const auto igc = FilesIn(data / "igc");
  ASSERT_EQ(igc.size(), 1u);
  EXPECT_EQ(igc[0], "2024-06-01-ZPL-e2e-01.igc");
  const auto igc_path = data / "igc" / igc[0];
  EXPECT_EQ(IgcChecker::CheckFile(igc_path), std::vector<std::string>{});
  const auto fixes = E2E::ReadIgcFixes(igc_path);
  ASSERT_FALSE(fixes.empty());
  /* the tick runs twice a (wall) second */
  EXPECT_GT(fixes.size(), 20u) << IgcChecker::ReadFile(igc_path);
  EXPECT_GE(fixes.back().time - fixes.front().time, 300u);
  EXPECT_LT(fixes.front().time, 10 * 3600 + 30 * 2u);  /* the ground fixes */
  GRecord g;
  EXPECT_NO_THROW(g.VerifyGRecordInFile(igc_path.c_str()));

  if (std::system("gpsbabel -V >/dev/null 2>&1") == 0) {
    const std::string command = "gpsbabel -t -i igc -f '" + igc_path.string() +
      "' -o unicsv -F - 2>/dev/null | wc -l";
    std::FILE *p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    unsigned lines = 0;
    EXPECT_EQ(std::fscanf(p, "%u", &lines), 1);
    ::pclose(p);
    EXPECT_GT(lines, fixes.size());
  }

  /* the NMEA log holds every line fed */
  const auto nmea = FilesIn(data / "logs");
  std::string nmea_name;
  for (const auto &n : nmea)
    if (n.ends_with(".nmea"))
      nmea_name = n;
  ASSERT_FALSE(nmea_name.empty());
  const std::string nmea_text = IgcChecker::ReadFile((data / "logs" / nmea_name).string());
  for (const auto &s : sent)
    EXPECT_NE(nmea_text.find(s + "\n"), std::string::npos) << s;
  EXPECT_EQ(nmea_text.find("$LXWP2,"), std::string::npos);

  /* the flight log: take-off and landing */
  const std::string flights = IgcChecker::ReadFile((data / "logs" / "flights.log").string());
  /* the take-off falls in the roll (10:00:42 to 10:01:00); a loaded
     machine calculates fewer of its fixes, so it may be seen a few fixes
     after the roll's last one, but long before the landing */
  const auto starts = EventSecondsAfterTen(flights, "start");
  ASSERT_FALSE(starts.empty()) << flights;
  EXPECT_GE(starts.front(), 40u) << flights;
  EXPECT_LE(starts.front(), 70u) << flights;
  const auto landings = EventSecondsAfterTen(flights, "landing");
  ASSERT_FALSE(landings.empty()) << flights;
  EXPECT_LT(landings.front(), 600u) << flights;

  /* the key is in no log */
  const std::string key = FormatIGCKey(DEFAULT_IGC_KEY);
  const std::string log = program.Log();
  EXPECT_EQ(log.find(key.substr(0, 16)), std::string::npos);
  EXPECT_NE(log.find("Started logger"), std::string::npos);
}

/* A glide fed a hundred times faster than real time, in bursts as after
   a link drop: the IGC file has a fix for every interval the data
   covers, none skipped as a jump. */
TEST(Program, FastFeedLogsEveryInterval)
{
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("EnableFlightLogger", "0");
  program.Profile("LoggerTimeStepCruise", "2");
  program.Profile("LoggerTimeStepCircling", "2");
  program.Profile("LoggerID", "e2e");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  constexpr double lat0 = 47, lon0 = 8;
  constexpr double metres_per_degree = 6371000 * M_PI / 180;
  constexpr unsigned t0 = 10 * 3600;
  E2E::IgcFix last{};
  bool have_last = false;
  unsigned t = t0;
  /* 40 m/s to the north, one fix a second */
  const auto send = [&]{
    const E2E::IgcFix fix{t, lat0 + 40. * (t - t0) / metres_per_degree, lon0,
                          1500, 1500, true};
    for (const auto &s : E2E::FixSentences(fix, have_last ? &last : nullptr, "010624"))
      ASSERT_TRUE(program.SendNMEA(s));
    last = fix;
    have_last = true;
    ++t;
  };

  for (unsigned i = 0; i < 5; ++i) {
    send();
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(program.Post([]{ InputEvents::FindEventHandler("Logger")("start"); }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool active = false;
    program.OnUI([&]{ active = backend_components->igc_logger->IsLoggerActive(); });
    return active;
  }));

  /* half an hour of data in bursts of 100 s, one a second */
  const unsigned first = t;
  for (unsigned burst = 0; burst < 18; ++burst) {
    for (unsigned i = 0; i < 100; ++i)
      send();
    std::this_thread::sleep_for(1s);
  }
  const unsigned end = t;
  for (unsigned i = 0; i < 3; ++i) {
    send();
    std::this_thread::sleep_for(300ms);
  }
  ASSERT_TRUE(program.Post([]{ InputEvents::FindEventHandler("Logger")("stop"); }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool active = true;
    program.OnUI([&]{ active = backend_components->igc_logger->IsLoggerActive(); });
    return !active;
  }));
  EXPECT_EQ(program.Stop(), 0);

  const auto igc = FilesIn(std::filesystem::path(program.DataPath()) / "igc");
  ASSERT_EQ(igc.size(), 1u);
  const auto fixes = E2E::ReadIgcFixes(
    (std::filesystem::path(program.DataPath()) / "igc" / igc[0]).string());
  unsigned covered = 0, widest = 0;
  for (std::size_t i = 1; i < fixes.size(); ++i)
    if (fixes[i].time > first && fixes[i].time <= end) {
      ++covered;
      widest = std::max(widest, fixes[i].time - fixes[i - 1].time);
    }
  /* 1800 s at 2 s steps */
  EXPECT_GE(covered, 895u);
  EXPECT_LE(widest, 2u);
}
