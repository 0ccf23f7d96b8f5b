#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Time/UTCOffset.hpp"

#include "support/ScopedTimeZone.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace std::chrono;

namespace {

TimePoint
At(int y, int mo, int d, int h, int mi)
{
  return BrokenDateTime(y, mo, d, h, mi, 0).ToUnixTime();
}

} // namespace

TEST(UTCOffset, LocalTimeAcrossDaylightSavingChange)
{
  // the named zone and the same rule written out, which needs no zone files
  for (const char *tz : {"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
    SCOPED_TRACE(tz);
    ScopedTimeZone zone{tz};

    // summer time began on 2024-03-31 at 01:00 UTC
    const auto winter = At(2024, 3, 31, 0, 59);
    const auto summer = At(2024, 3, 31, 1, 0);

    EXPECT_EQ(GetSystemUTCOffset(winter), hours(1));
    EXPECT_EQ(GetSystemUTCOffset(summer), hours(2));

    EXPECT_EQ(BrokenDateTime::FromTm(LocalTime(winter)),
              BrokenDateTime(2024, 3, 31, 1, 59, 0));
    EXPECT_EQ(BrokenDateTime::FromTm(LocalTime(summer)),
              BrokenDateTime(2024, 3, 31, 3, 0, 0));
    EXPECT_EQ(BrokenDateTime(2024, 10, 27, 1, 0, 0).ToLocal(),
              BrokenDateTime(2024, 10, 27, 2, 0, 0));
    EXPECT_EQ(BrokenDateTime(2024, 10, 27, 0, 59, 0).ToLocal(),
              BrokenDateTime(2024, 10, 27, 2, 59, 0));

    // mode 0 asks the process's zone now: winter or summer, never UTC
    const auto now = GetUTCOffsetMinutes(0, "", RoughTimeDelta(-300));
    EXPECT_TRUE(now == RoughTimeDelta(60) || now == RoughTimeDelta(120))
      << now.count();

    // calendar conversions do not depend on the zone
    EXPECT_EQ(BrokenDateTime(2024, 7, 1).ToUnixTime(), TimePoint{seconds{1719792000}});
    EXPECT_EQ(BrokenDateTime::FromUnixTime(1719792000), BrokenDateTime(2024, 7, 1));
  }
}

TEST(UTCOffset, ModesAndTimeZoneHook)
{
  {
    ScopedTimeZone zone{"UTC"};
    EXPECT_EQ(GetUTCOffsetMinutes(0, "Europe/Berlin", RoughTimeDelta(90)),
              RoughTimeDelta(0));
  }

  // the default knows no zone
  EXPECT_FALSE(GetTimeZoneOffset.IsInstalled());
  EXPECT_EQ(GetUTCOffsetMinutes(1, "Europe/Berlin", RoughTimeDelta(90)),
            RoughTimeDelta(0));

  std::string asked;
  decltype(GetTimeZoneOffset)::Scoped fake{
    GetTimeZoneOffset,
    [&asked](std::string_view name, TimePoint) -> std::optional<seconds> {
      asked = name;
      if (name == "Asia/Kathmandu")
        return hours(5) + minutes(45);
      if (name == "America/St_Johns")
        return -(hours(3) + minutes(30));
      return std::nullopt;
    }};

  EXPECT_EQ(GetUTCOffsetMinutes(1, "Asia/Kathmandu", RoughTimeDelta(90)),
            RoughTimeDelta(345));
  EXPECT_EQ(asked, "Asia/Kathmandu");
  EXPECT_EQ(GetUTCOffsetMinutes(1, "America/St_Johns", RoughTimeDelta(90)),
            RoughTimeDelta(-210));
  EXPECT_EQ(GetUTCOffsetMinutes(1, "Nowhere/Else", RoughTimeDelta(90)),
            RoughTimeDelta(0));

  UTCOffsetSetting setting;
  setting.mode = 1;
  setting.time_zone = "America/St_Johns";
  setting.offset = RoughTimeDelta(30);
  EXPECT_EQ(GetUTCOffsetMinutes(setting), RoughTimeDelta(-210));
  setting.mode = 2;
  EXPECT_EQ(GetUTCOffsetMinutes(setting), RoughTimeDelta(30));

  // every other mode takes the stored offset and asks nobody
  asked.clear();
  for (std::uint8_t mode : {2, 3, 255})
    EXPECT_EQ(GetUTCOffsetMinutes(mode, "Asia/Kathmandu", RoughTimeDelta(-90)),
              RoughTimeDelta(-90));
  EXPECT_TRUE(asked.empty());
}
