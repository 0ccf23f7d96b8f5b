#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Time/TimeZone.hpp"
#include "Foundation/Time/UTCOffset.hpp"

#include "support/ScopedTimeZone.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>

using namespace std::chrono;

namespace {

long
SystemOffset(TimePoint t)
{
  const time_t tt = system_clock::to_time_t(t);
  struct tm tm;
  if (localtime_r(&tt, &tm) == nullptr)
    return -1000000;
  return tm.tm_gmtoff;
}

TimePoint
At(int y, int mo, int d, int h, int mi, int s = 0)
{
  return BrokenDateTime(y, mo, d, h, mi, s).ToUnixTime();
}

/* how many points of [from, to) with step @p step differ from the C
   library under TZ=@p tz; reports the first */
unsigned
CountDifferences(const char *tz, const ZoneRule &rule, TimePoint from,
                 TimePoint to, seconds step)
{
  ScopedTimeZone zone{tz};
  unsigned differences = 0;
  for (TimePoint t = from; t < to; t += step) {
    const long expected = SystemOffset(t);
    const long got = long(ZoneUTCOffsetAt(rule, t).count());
    if (got != expected && differences++ == 0)
      ADD_FAILURE() << tz << " at " << system_clock::to_time_t(t)
                    << ": " << got << " instead of " << expected;
  }
  return differences;
}

} // namespace

TEST(TimeZone, Table)
{
  const auto table = GetTimeZoneTable();
  ASSERT_EQ(table.size(), 417u);
  EXPECT_EQ(table.front().name, "Africa/Abidjan");
  EXPECT_EQ(table.front().rule, "GMT0");
  EXPECT_EQ(table.back().name, "UTC");
  EXPECT_EQ(table.back().rule, "UTC0");

  std::map<std::string_view, unsigned> rule_counts;
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(std::string(table[i].name));
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name);
    }
    EXPECT_TRUE(ParseZoneRule(table[i].rule).valid);
    ++rule_counts[table[i].rule];
    EXPECT_EQ(FindTimeZone(table[i].name), &table[i]);
  }

  EXPECT_EQ(rule_counts["CET-1CEST,M3.5.0,M10.5.0/3"], 33u);
  EXPECT_EQ(rule_counts["<-03>3"], 29u);
  EXPECT_EQ(rule_counts["AST4"], 23u);
  EXPECT_EQ(rule_counts["GMT0"], 16u);
  EXPECT_EQ(rule_counts["<+05>-5"], 16u);

  for (const auto &[name, rule] : {
         std::pair{"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"},
         std::pair{"America/New_York", "EST5EDT,M3.2.0,M11.1.0"},
         std::pair{"Australia/Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
         std::pair{"Europe/London", "GMT0BST,M3.5.0/1,M10.5.0"},
         std::pair{"Asia/Kamchatka", "<+12>-12"},
         std::pair{"America/Coyhaique", "<-03>3"},
       }) {
    const auto *entry = FindTimeZone(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->rule, rule);
  }

  // only the exact name
  for (const char *name : {"", "Europe/Berli", "Europe/Berlin ", "europe/berlin",
                           "Europe/Berlin/", "Berlin", "Europe/Berlinx"})
    EXPECT_EQ(FindTimeZone(name), nullptr) << name;
}

TEST(TimeZone, ParserAgainstTheCLibrary)
{
  struct Case {
    const char *rule;
    int standard, daylight;
  };

  static constexpr Case cases[] = {
    {"UTC0", 0, 0},
    {"GMT0", 0, 0},
    {"<+12>-12", 43200, 43200},
    {"<+0545>-5:45", 20700, 20700},
    {"IST-5:30", 19800, 19800},
    {"ABC+4:05:06", -14706, -14706},
    {"NST3:30NDT,M3.2.0,M11.1.0", -12600, -9000},
    {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, 7200},
    {"EST5EDT,M3.2.0,M11.1.0", -18000, -14400},
    {"AEST-10AEDT,M10.1.0,M4.1.0/3", 36000, 39600},
    /* the time of day may be negative or beyond 24 h */
    {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", -7200, -3600},
    {"IST-2IDT,M3.4.4/26,M10.5.0", 7200, 10800},
    {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", -14400, -10800},
    /* daylight time behind standard time */
    {"IST-1GMT0,M10.5.0,M3.5.0/1", 3600, 0},
    /* half an hour of daylight time */
    {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 37800, 39600},
    /* the Julian and the plain day forms */
    {"EST5EDT,J60,J300", -18000, -14400},
    {"EST5EDT,59,299/0", -18000, -14400},
    {"EST5EDT,10/1,300/23", -18000, -14400},
    {"EST5EDT,J1,J365", -18000, -14400},
    {"XYZ0ABC,M1.1.0/0,M12.5.6/167", 0, 3600},
  };

  const TimePoint from = At(2023, 12, 25, 0, 0);
  const TimePoint to = At(2027, 1, 5, 0, 0);

  for (const auto &c : cases) {
    SCOPED_TRACE(c.rule);
    const ZoneRule rule = ParseZoneRule(c.rule);
    ASSERT_TRUE(rule.valid);
    EXPECT_EQ(rule.standard_offset, c.standard);
    EXPECT_EQ(rule.daylight_offset, c.daylight);
    EXPECT_EQ(rule.has_daylight, c.standard != c.daylight);

    /* a step that is no divisor of a day visits every time of day */
    EXPECT_EQ(CountDifferences(c.rule, rule, from, to, minutes(97)), 0u);
  }
}

TEST(TimeZone, InvalidRules)
{
  for (const char *text : {
         "", "UT0", "UTC", "UTC+", "UTC25", "UTC-25", "UTC1234",
         "UTC0 ", "UTC0:60", "UTC0:30:60", "UTC0:", "<+1>-1", "<+12-12",
         "<>0", "1UTC0",
         /* daylight time needs both rules */
         "EST5EDT", "EST5EDT,M3.2.0", "EST5EDT4", "EST5ED,M3.2.0,M11.1.0",
         "EST5EDT,M3.2.0,M11.1.0,", "EST5EDT,M3.2.0,M11.1.0x",
         "EST5EDT;M3.2.0,M11.1.0",
         "EST5EDT,M0.1.0,M11.1.0", "EST5EDT,M13.1.0,M11.1.0",
         "EST5EDT,M3.0.0,M11.1.0", "EST5EDT,M3.6.0,M11.1.0",
         "EST5EDT,M3.1.7,M11.1.0", "EST5EDT,M3.1,M11.1.0",
         "EST5EDT,J0,J300", "EST5EDT,J366,J300", "EST5EDT,366,300",
         "EST5EDT,M3.2.0/168,M11.1.0", "EST5EDT,M3.2.0/,M11.1.0",
       }) {
    EXPECT_FALSE(ParseZoneRule(text).valid) << '"' << text << '"';
  }

  EXPECT_EQ(GetZoneUTCOffset("Nowhere/Else", At(2026, 1, 1, 0, 0)),
            std::nullopt);
}

TEST(TimeZone, Transitions)
{
  const ZoneRule berlin = ParseZoneRule("CET-1CEST,M3.5.0,M10.5.0/3");

  /* the last Sunday of March 2026 is the 29th, 02:00 local = 01:00 UTC */
  EXPECT_EQ(ZoneUTCOffsetAt(berlin, At(2026, 3, 29, 0, 59, 59)), seconds(3600));
  EXPECT_EQ(ZoneUTCOffsetAt(berlin, At(2026, 3, 29, 1, 0, 0)), seconds(7200));
  EXPECT_EQ(ZoneUTCOffsetAt(berlin, At(2026, 3, 29, 1, 0, 0) - nanoseconds(1)),
            seconds(3600));
  /* and back on 25 October at 03:00 summer time = 01:00 UTC */
  EXPECT_EQ(ZoneUTCOffsetAt(berlin, At(2026, 10, 25, 0, 59, 59)), seconds(7200));
  EXPECT_EQ(ZoneUTCOffsetAt(berlin, At(2026, 10, 25, 1, 0, 0)), seconds(3600));

  for (const char *name : {"Europe/Berlin", "Australia/Sydney"}) {
    SCOPED_TRACE(name);
    const bool north = name[0] == 'E';
    const auto january = GetZoneUTCOffset(name, At(2026, 1, 15, 12, 0));
    const auto july = GetZoneUTCOffset(name, At(2026, 7, 15, 12, 0));
    ASSERT_TRUE(january && july);
    EXPECT_EQ(*january < *july, north);
  }
  EXPECT_EQ(GetZoneUTCOffset("Australia/Sydney", At(2026, 1, 15, 12, 0)),
            hours(11));
  EXPECT_EQ(GetZoneUTCOffset("Australia/Sydney", At(2026, 7, 15, 12, 0)),
            hours(10));
  EXPECT_EQ(GetZoneUTCOffset("Asia/Kamchatka", At(2026, 7, 15, 12, 0)),
            hours(12));

  /* before 1970 as well */
  EXPECT_EQ(ZoneUTCOffsetAt(berlin, At(1969, 7, 1, 0, 0)), seconds(7200));
}

TEST(TimeZone, NamedZonesAgainstTzdata)
{
  const TimePoint from = At(2026, 1, 1, 0, 0);
  const TimePoint to = At(2027, 1, 1, 0, 0);
  for (const char *name : {"Europe/Berlin", "America/New_York",
                           "Australia/Sydney", "Australia/Lord_Howe",
                           "America/Santiago"}) {
    SCOPED_TRACE(name);
    const auto *entry = FindTimeZone(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(CountDifferences(name, ParseZoneRule(entry->rule), from, to,
                               hours(1)), 0u);
  }
}

TEST(TimeZone, EveryRowAgainstTheCLibrary)
{
  /* the C library reads the same rule text: every row of the table, at
     every time of day through two years */
  const TimePoint from = At(2026, 1, 1, 0, 0);
  const TimePoint to = At(2028, 1, 1, 0, 0);
  for (const auto &entry : GetTimeZoneTable()) {
    const std::string rule_text(entry.rule);
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_EQ(CountDifferences(rule_text.c_str(), ParseZoneRule(entry.rule),
                               from, to, minutes(7 * 60 + 13)), 0u);
  }
}

TEST(TimeZone, InstalledHook)
{
  InstallTimeZoneRules();
  EXPECT_TRUE(GetTimeZoneOffset.IsInstalled());
  EXPECT_EQ(GetTimeZoneOffset("Europe/Berlin", At(2026, 7, 1, 12, 0)),
            hours(2));
  EXPECT_EQ(GetTimeZoneOffset("Europe/Nowhere", At(2026, 7, 1, 12, 0)),
            std::nullopt);
  EXPECT_EQ(GetUTCOffsetMinutes(1, "Asia/Kathmandu", RoughTimeDelta(90)),
            RoughTimeDelta(345));
  EXPECT_EQ(GetUTCOffsetMinutes(1, "Europe/Nowhere", RoughTimeDelta(90)),
            RoughTimeDelta(0));

  GetTimeZoneOffset.Install({});
}
