#include "LoggerTestUtil.hpp"
#include "support/IgcChecker.hpp"
#include "RecordingLogger/Logger.hpp"
#include "RecordingReplay/IgcReplay.hpp"
#include "Device/Job/Declaration.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace LoggerTest;

namespace {

GeoPoint
Track(unsigned i)
{
  return GeoPoint::FromDegrees(7.25 + i * 0.0005, 46.5 + i * 0.0002);
}

/** Records 1 Hz fixes as fast as it can; never returns. */
[[noreturn]] void
RecordForever(const std::filesystem::path &dir)
{
  Logger logger;
  logger.SetDirectory(dir.c_str());
  ComputerSettings settings;
  Declaration declaration(settings.logger, settings.plane);
  logger.GUIStartLogger(MakeFix(36000, Track(0)), declaration, "ABC", true);
  for (unsigned i = 0; i < 80000; ++i)
    logger.LogPoint(MakeFix(36000 + i, Track(i)));
  _exit(0);
}

unsigned
CountReplayedFixes(const std::filesystem::path &path)
{
  IgcReplay replay(path.c_str());
  NMEAInfo data;
  data.Reset();
  unsigned n = 0;
  while (replay.Update(data))
    ++n;
  return n;
}

} // namespace

TEST(LoggerKill, KilledRecordingStaysReadable)
{
  unsigned killed_with_fixes = 0;
  for (const unsigned delay_ms : {0u, 5u, 30u, 120u, 400u}) {
    SCOPED_TRACE(delay_ms);
    const auto dir = FreshDirectory("kill-" + std::to_string(delay_ms));

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
      RecordForever(dir);

    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto path = dir / "2024-07-03-ZPL-ABC-01.igc";
    if (!std::filesystem::exists(path))
      continue;  /* killed before the file was created */

    const std::string text = IgcChecker::ReadFile(path);
    if (text.empty())
      continue;
    EXPECT_EQ(IgcChecker::CheckText(text, true), std::vector<std::string>{});

    /* every complete B record is read back */
    unsigned complete_b = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (!in.eof() && line.starts_with('B'))
        ++complete_b;
    const unsigned replayed = CountReplayedFixes(path);
    EXPECT_GE(replayed + 1, complete_b);
    EXPECT_LE(replayed, complete_b + 1);
    killed_with_fixes += complete_b > 0;
  }
  /* the later kills hit a recording that had written fixes */
  EXPECT_GE(killed_with_fixes, 2u);
}

TEST(OutsideReader, GpsbabelReadsAWrittenFlight)
{
  if (std::system("gpsbabel -V >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gpsbabel is not installed";

  const auto dir = FreshDirectory("gpsbabel");
  Logger logger;
  logger.SetDirectory(dir.c_str());
  ComputerSettings settings;
  Declaration declaration(settings.logger, settings.plane);
  logger.GUIStartLogger(MakeFix(36000, Track(0)), declaration, "ABC", true);
  for (unsigned i = 0; i < 10; ++i) {
    NMEAInfo b = MakeFix(36000 + i, Track(i));
    b.baro_altitude = 1000 + 10 * i;
    logger.LogPoint(b);
  }
  logger.GUIStopLogger(MakeFix(36010, Track(10)), true);

  const std::string command = "gpsbabel -t -i igc -f '" +
    std::string(logger.GetFilename().c_str()) + "' -o unicsv -F - 2>&1";
  std::FILE *p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof(buffer), p))
    out.append(buffer, n);
  ASSERT_EQ(::pclose(p), 0) << out;

  /* one track with the pressure altitudes first, then (depending on the
     version) one with the GNSS altitudes */
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);
  if (line.ends_with('\r'))
    line.pop_back();
  EXPECT_EQ(line, "No,Latitude,Longitude,Altitude,Date,Time");
  unsigned i = 0;
  while (i < 10 && std::getline(in, line)) {
    unsigned no;
    double lat, lon, alt;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u,%lf,%lf,%lf", &no, &lat, &lon, &alt), 4) << line;
    EXPECT_NEAR(lat, Track(i).latitude.Degrees(), 1e-4) << line;
    EXPECT_NEAR(lon, Track(i).longitude.Degrees(), 1e-4) << line;
    EXPECT_NEAR(alt, 1000 + 10 * i, 0.5) << line;
    ++i;
  }
  EXPECT_EQ(i, 10u);
}
