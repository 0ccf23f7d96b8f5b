#include "Fixtures.hpp"
#include "RecordingReplay/IgcFlightSummary.hpp"
#include "RecordingReplay/IgcMetaCache.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using namespace ReplayTest;
using namespace std::chrono_literals;

namespace {

/**
 * Standing from @p begin, a flight of @p airborne seconds at 30 m/s
 * from @p begin + 300, then (when @p land) five minutes standing;
 * a fix every 4 s.
 */
std::string
Flight(unsigned begin, unsigned airborne, bool land, char validity = 'A')
{
  std::string s = "AXXXABC\nHFDTE040516\n";
  double latitude = 47;
  int altitude = 400;
  const unsigned end = begin + 300 + airborne + (land ? 300 : 0);
  for (unsigned t = begin; t <= end; t += 4) {
    const bool flying = t > begin + 300 && t <= begin + 300 + airborne;
    if (flying) {
      latitude += 30 * 4 / 111195.;
      altitude = std::min(altitude + 8, 1500);
    }
    s += BRecord(t % 86400, latitude, 8, altitude, altitude + 50, validity);
  }
  return s;
}

struct SummaryFile : ::testing::Test {
  TempDir dir{"summary"};

  std::string Write(const std::string &name, const std::string &content) {
    const auto path = dir / name;
    WriteFile(path, content);
    return path.string();
  }
};

} // namespace

TEST_F(SummaryFile, AFlightOverMidnightLastsFiftyMinutes)
{
  const auto path = Write("midnight.igc", Flight(23 * 3600 + 45 * 60, 50 * 60, true));
  const auto s = ReadIgcFlightSummary(Path(path.c_str()));
  ASSERT_TRUE(s.valid);
  EXPECT_TRUE(s.has_takeoff);
  EXPECT_TRUE(s.has_landing);
  EXPECT_EQ(s.start_hour, 23u);
  EXPECT_NEAR(s.start_minute, 50, 1);
  EXPECT_EQ(s.end_hour, 0u);
  EXPECT_NEAR(s.end_minute, 40, 1);
  EXPECT_NEAR(s.duration, 50 * 60, 60);

  const auto entry = IgcMetaCache::ReadEntry(path);
  EXPECT_TRUE(entry.complete);
  EXPECT_EQ(entry.flight_time, s.duration);
  EXPECT_TRUE(std::regex_match(entry.text, std::regex(R"(23:5\d - 00:[34]\d \(.+\))")))
    << entry.text;
}

TEST_F(SummaryFile, IncompleteAndEmptyFlights)
{
  /* only 'V' fixes: nothing */
  const auto v = Write("v.igc", Flight(36000, 3600, true, 'V'));
  EXPECT_FALSE(ReadIgcFlightSummary(Path(v.c_str())).valid);
  EXPECT_EQ(IgcMetaCache::ReadEntry(v).text, "");

  /* no landing: the end is the last fix, and it does not count */
  const auto open = Write("open.igc", Flight(36000, 3600, false));
  const auto s = ReadIgcFlightSummary(Path(open.c_str()));
  ASSERT_TRUE(s.valid);
  EXPECT_TRUE(s.has_takeoff);
  EXPECT_FALSE(s.has_landing);
  EXPECT_EQ(s.end_hour, 11u);
  EXPECT_EQ(s.end_minute, 5u);
  const auto entry = IgcMetaCache::ReadEntry(open);
  EXPECT_FALSE(entry.complete);
  EXPECT_EQ(entry.flight_time, 0u);
  EXPECT_FALSE(entry.text.empty());

  /* standing only: the whole file, no take-off */
  const auto ground = Write("ground.igc", Flight(36000, 0, false));
  const auto g = ReadIgcFlightSummary(Path(ground.c_str()));
  ASSERT_TRUE(g.valid);
  EXPECT_FALSE(g.has_takeoff);
  EXPECT_FALSE(IgcMetaCache::ReadEntry(ground).complete);

  /* a real flight */
  const auto real = ReadIgcFlightSummary(Path(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC"));
  EXPECT_TRUE(real.has_takeoff);
  EXPECT_TRUE(real.has_landing);
  EXPECT_GT(real.duration, 5u * 3600);
}

TEST_F(SummaryFile, TheCacheReadsInTheBackgroundOnce)
{
  const auto a = Write("a.igc", Flight(36000, 1800, true));
  const auto b = Write("b.igc", Flight(40000, 600, true));
  const std::string missing = (dir / "missing.igc").string();

  IgcMetaCache cache;
  EXPECT_FALSE(cache.Lookup(a));
  cache.Start({a, b, missing}, nullptr, nullptr);
  for (unsigned i = 0; i < 500 && cache.IsBusy(); ++i)
    std::this_thread::sleep_for(10ms);
  cache.Collect();

  const auto ta = cache.GetFlightTime(a);
  ASSERT_TRUE(ta);
  EXPECT_TRUE(ta->complete);
  EXPECT_NEAR(ta->seconds, 1800, 60);
  EXPECT_TRUE(cache.GetText(b));
  /* unreadable: an entry without text */
  const auto m = cache.Lookup(missing);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->text, "");

  /* cancelling stops a long list early and is collected */
  IgcMetaCache other;
  other.Start({ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC",
               ZEPLOR_SHARED_DATA_DIR "/igc/MD_85ugkjj1.IGC"}, nullptr, nullptr);
  other.Cancel();
  EXPECT_FALSE(other.IsBusy());
  EXPECT_FALSE(other.Lookup(ZEPLOR_SHARED_DATA_DIR "/igc/MD_85ugkjj1.IGC"));
}
