#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/OS/Translation.hpp"
#include "support/MOImage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono;

namespace {

std::string
Span(std::int64_t s, unsigned n)
{
  char buffer[64];
  FormatTimeSpan(buffer, seconds(s), n);
  return buffer;
}

} // namespace

TEST(TimeFormatter, TimeSpan)
{
  struct Case {
    std::int64_t seconds;
    unsigned parts;
    const char *expected;
  } cases[] = {
    {3725, 2, "1 h 2 min"},
    {86405, 2, "1 days"},
    {65, 2, "1 min 5 sec"},
    {0, 2, "0 sec"},
    {-3725, 2, "-1 h 2 min"},
    {59, 2, "59 sec"},
    {3605, 3, "1 h 0 min 5 sec"},
    {86460, 3, "1 days 0 h 1 min"},
    {86405, 3, "1 days"},
    {93784, 4, "1 days 2 h 3 min 4 sec"},
    {86405, 4, "1 days 0 h 0 min 5 sec"},
    {93784, 1, "1 days"},
    // units beyond the window are dropped, not rounded
    {3599, 1, "59 min"},
    // the days are written even without any part allowed
    {86400 * 3 + 5, 0, "3 days"},
    {std::numeric_limits<std::int64_t>::min(), 1, "-106751991167300 days"},
  };

  for (const auto &c : cases)
    EXPECT_EQ(Span(c.seconds, c.parts), c.expected) << c.seconds << " " << c.parts;

  char buffer[64];
  FormatTimeSpan(buffer, seconds(3725), 2, ", ");
  EXPECT_STREQ(buffer, "1 h, 2 min");

  // a short buffer is cut, not overrun
  char small[6];
  FormatTimeSpan(small, seconds(93784), 4);
  EXPECT_STREQ(small, "1 day");
}

/* The units are the catalog's: "4 sec" reads "4 s" in Czech. */
TEST(TimeFormatter, TimeSpanInTheLanguage)
{
  struct Guard {
    ~Guard() { SetActiveLanguage(nullptr); }
  } guard;
  const std::vector<std::pair<std::string, std::string>> czech = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"%u days", "%u dní"},
    {"%u h", "%u h"},
    {"%u min", "%u min"},
    {"%u sec", "%u s"},
  };
  const auto image = TestUtil::BuildMOImage(czech, false);
  SetActiveLanguage(std::make_unique<LanguageResource>(image));

  EXPECT_EQ(Span(4, 2), "4 s");
  EXPECT_EQ(Span(0, 2), "0 s");
  EXPECT_EQ(Span(86400 * 2 + 65, 4), "2 dní 0 h 1 min 5 s");
  /* a count too large for the catalog's format keeps the English unit */
  EXPECT_EQ(Span(std::numeric_limits<std::int64_t>::min(), 1),
            "-106751991167300 days");
}

TEST(TimeFormatter, ClockTimes)
{
  struct Case {
    std::int64_t seconds;
    const char *expected;
  } cases[] = {
    {0, "00:00"},
    {3725, "01:02"},
    {86399, "23:59"},
    {90000, "01:00"},
    {-60, "-00:01"},
    {-3725, "-01:02"},
  };

  for (const auto &c : cases) {
    char buffer[16];
    FormatTimeHHMM(buffer, seconds(c.seconds));
    EXPECT_STREQ(buffer, c.expected) << c.seconds;
  }

  char buffer[16];
  FormatLocalTimeHHMM(buffer, 3725.9, RoughTimeDelta(120));
  EXPECT_STREQ(buffer, "03:02");
  FormatLocalTimeHHMM(buffer, 600, RoughTimeDelta(-60));
  EXPECT_STREQ(buffer, "23:10");
  FormatLocalTimeHHMM(buffer, 86000, RoughTimeDelta(60));
  EXPECT_STREQ(buffer, "00:53");

  // a missing time gives no text instead of undefined conversion
  FormatLocalTimeHHMM(buffer, std::nan(""), RoughTimeDelta(0));
  EXPECT_STREQ(buffer, "");
  FormatLocalTimeHHMM(buffer, 1e300, RoughTimeDelta(0));
  EXPECT_EQ(std::string(buffer).size(), 5u);
}

TEST(TimeFormatter, TwoLines)
{
  struct Case {
    std::int64_t seconds;
    const char *main, *small;
  } cases[] = {
    {3725, "01:02", "05"},
    {125, "02'05", ""},
    {-125, "-02'05", ""},
    {-3725, "-01:02", "05"},
    {0, "00'00", ""},
    {86399, "23:59", "59"},
    {86400, ">24h", ""},
    {-86399, "-23:59", "59"},
    {-86400, "<-24h", ""},
  };

  for (const auto &c : cases) {
    char main[7], small[3];
    small[0] = 'x';
    FormatTimeTwoLines(main, small, seconds(c.seconds));
    EXPECT_STREQ(main, c.main) << c.seconds;
    EXPECT_STREQ(small, c.small) << c.seconds;
  }
}
