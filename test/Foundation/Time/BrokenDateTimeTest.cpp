#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Time/TimeOfDay.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono;

TEST(BrokenDate, PlausibilityAndMonthLengths)
{
  EXPECT_FALSE(BrokenDate(1799, 12, 31).IsPlausible());
  EXPECT_TRUE(BrokenDate(1800, 1, 1).IsPlausible());
  EXPECT_TRUE(BrokenDate(2500, 12, 31).IsPlausible());
  EXPECT_FALSE(BrokenDate(2501, 1, 1).IsPlausible());
  EXPECT_FALSE(BrokenDate(2024, 0, 1).IsPlausible());
  EXPECT_FALSE(BrokenDate(2024, 13, 1).IsPlausible());
  EXPECT_FALSE(BrokenDate(2024, 1, 0).IsPlausible());
  // the day is not checked against the month
  EXPECT_TRUE(BrokenDate(2024, 2, 31).IsPlausible());
  EXPECT_FALSE(BrokenDate::Invalid().IsPlausible());

  EXPECT_EQ(BrokenDate::DaysInMonth(2, 1900), 28u);
  EXPECT_EQ(BrokenDate::DaysInMonth(2, 2000), 29u);
  EXPECT_EQ(BrokenDate::DaysInMonth(2, 2023), 28u);
  EXPECT_EQ(BrokenDate::DaysInMonth(2, 2024), 29u);
  EXPECT_EQ(BrokenDate::DaysInMonth(4, 2024), 30u);
  EXPECT_EQ(BrokenDate::DaysInMonth(11, 2024), 30u);
  EXPECT_EQ(BrokenDate::DaysInMonth(12, 2024), 31u);
  EXPECT_EQ(BrokenDate::DaysInMonth(13, 2024), 31u);

  EXPECT_FALSE(BrokenTime(24, 0, 0).IsPlausible());
  EXPECT_FALSE(BrokenTime(23, 60, 0).IsPlausible());
  EXPECT_FALSE(BrokenTime::Invalid().IsPlausible());
  EXPECT_TRUE(BrokenTime(23, 59, 59).IsPlausible());
}

TEST(BrokenDate, IncrementDay)
{
  struct Case {
    BrokenDate before, after;
  } cases[] = {
    {{2024, 2, 28, 3}, {2024, 2, 29, 4}},
    {{2023, 2, 28, 2}, {2023, 3, 1, 3}},
    {{2023, 12, 31, 6}, {2024, 1, 1, 0}},
    {{2024, 4, 30, -1}, {2024, 5, 1, -1}},
    {{1900, 2, 28, 3}, {1900, 3, 1, 4}},
  };

  for (const auto &c : cases) {
    BrokenDate d = c.before;
    d.IncrementDay();
    EXPECT_EQ(d, c.after) << unsigned(c.before.year) << "-" << unsigned(c.before.month);
    EXPECT_EQ(d.day_of_week, c.after.day_of_week);
  }
}

TEST(BrokenDate, OrderingIgnoresDayOfWeek)
{
  EXPECT_EQ(BrokenDate(2024, 5, 1, 3), BrokenDate(2024, 5, 1, -1));
  EXPECT_LT(BrokenDate(2023, 12, 31), BrokenDate(2024, 1, 1));
  EXPECT_LT(BrokenDate(2024, 1, 31), BrokenDate(2024, 2, 1));
  EXPECT_EQ(BrokenDateTime(2024, 5, 1, 10, 0, 0),
            BrokenDateTime(BrokenDate(2024, 5, 1, 3), BrokenTime(10, 0, 0)));
  EXPECT_LT(BrokenDateTime(2024, 5, 1, 10, 0, 59),
            BrokenDateTime(2024, 5, 1, 10, 1, 0));
  EXPECT_GT(BrokenDateTime(2024, 5, 2, 0, 0, 0),
            BrokenDateTime(2024, 5, 1, 23, 59, 59));

  EXPECT_EQ(BrokenDate(2024, 3, 1).DaysSince(BrokenDate(2024, 2, 1)), 29);
  EXPECT_EQ(BrokenDate(2024, 1, 1).DaysSince(BrokenDate(2023, 12, 31)), 1);
  EXPECT_EQ(BrokenDate(2023, 12, 31).DaysSince(BrokenDate(2024, 1, 1)), -1);
  EXPECT_EQ(BrokenDate(2000, 1, 1).DaysSince(BrokenDate(1970, 1, 1)), 10957);
}

TEST(BrokenTime, ConstructionAndArithmetic)
{
  const BrokenTime unwrapped{duration<unsigned>(90000)};
  EXPECT_EQ(unwrapped, BrokenTime(25, 0, 0));
  EXPECT_EQ(BrokenTime::FromSecondOfDay(90000), BrokenTime(1, 0, 0));
  EXPECT_EQ(BrokenTime::FromSecondOfDay(3725), BrokenTime(1, 2, 5));

  struct Case {
    BrokenTime time;
    std::int64_t delta;
    BrokenTime expected;
  } cases[] = {
    {{0, 0, 10}, -20, {23, 59, 50}},
    {{23, 59, 50}, 20, {0, 0, 10}},
    {{12, 0, 0}, -86400 * 3, {12, 0, 0}},
    {{12, 0, 0}, 86400 * 3 + 1, {12, 0, 1}},
    // far out of range: must neither loop for ages nor overflow
    {{0, 0, 0}, -86400LL * 1000000000 - 1, {23, 59, 59}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.time.AddSeconds(c.delta), c.expected) << c.delta;
}

TEST(BrokenDateTime, UnixTimeRoundTrip)
{
  struct Case {
    std::int64_t unix_seconds;
    BrokenDateTime dt;
    int day_of_week;
  } cases[] = {
    {0, {1970, 1, 1, 0, 0, 0}, 4},
    {-1, {1969, 12, 31, 23, 59, 59}, 3},
    {86400, {1970, 1, 2, 0, 0, 0}, 5},
    {951782400, {2000, 2, 29, 0, 0, 0}, 2},
    {1709208000, {2024, 2, 29, 12, 0, 0}, 4},
    {1735689599, {2024, 12, 31, 23, 59, 59}, 2},
    {-2208988800, {1900, 1, 1, 0, 0, 0}, 1},
    {4102444800, {2100, 1, 1, 0, 0, 0}, 5},
  };

  for (const auto &c : cases) {
    const auto dt = BrokenDateTime::FromUnixTime(c.unix_seconds);
    EXPECT_EQ(dt, c.dt) << c.unix_seconds;
    EXPECT_EQ(dt.day_of_week, c.day_of_week) << c.unix_seconds;
    EXPECT_EQ(c.dt.ToUnixTime(), TimePoint{seconds{c.unix_seconds}})
      << c.unix_seconds;
  }

  // sub-seconds are truncated towards zero
  EXPECT_EQ(BrokenDateTime::FromTimePoint(TimePoint{milliseconds{1999}}),
            BrokenDateTime(1970, 1, 1, 0, 0, 1));
}

TEST(BrokenDateTime, OutOfRangeFieldsAreNormalised)
{
  // month 13, day 32, hour 24, second 60 all count on
  EXPECT_EQ(BrokenDateTime(2023, 13, 1).ToUnixTime(),
            BrokenDateTime(2024, 1, 1).ToUnixTime());
  EXPECT_EQ(BrokenDateTime(2024, 1, 32).ToUnixTime(),
            BrokenDateTime(2024, 2, 1).ToUnixTime());
  EXPECT_EQ(BrokenDateTime(2024, 1, 1, 24, 0, 60).ToUnixTime(),
            BrokenDateTime(2024, 1, 2, 0, 1, 0).ToUnixTime());
  EXPECT_EQ(BrokenDateTime(2024, 0, 1).ToUnixTime(),
            BrokenDateTime(2023, 12, 1).ToUnixTime());

  // beyond the nanosecond clock: saturates instead of wrapping
  EXPECT_EQ(BrokenDateTime(9999, 1, 1).ToUnixTime(), TimePoint::max());
  EXPECT_EQ(BrokenDateTime(1000, 1, 1).ToUnixTime(), TimePoint::min());

  // arithmetic through the time point
  EXPECT_EQ(BrokenDateTime(2023, 12, 31, 23, 59, 50) + seconds(20),
            BrokenDateTime(2024, 1, 1, 0, 0, 10));
  EXPECT_EQ(BrokenDateTime(2024, 3, 1, 0, 0, 0) - hours(1),
            BrokenDateTime(2024, 2, 29, 23, 0, 0));
  EXPECT_EQ(BrokenDateTime(2024, 3, 1, 0, 0, 0).AddSeconds(-86400 * 366),
            BrokenDateTime(2023, 3, 1, 0, 0, 0));

  // plausible years past the clock's end count on too (a log book row
  // of the year 2400 once overflowed here)
  EXPECT_EQ(BrokenDateTime(2400, 12, 31, 23, 0, 0).AddSeconds(24 * 3600),
            BrokenDateTime(2401, 1, 1, 23, 0, 0));
  EXPECT_EQ(BrokenDateTime(1700, 1, 1, 0, 0, 0) - seconds(1),
            BrokenDateTime(1699, 12, 31, 23, 59, 59));
  // a fraction is truncated towards zero, on both sides of 1970
  EXPECT_EQ(BrokenDateTime(1970, 1, 1, 0, 0, 1) - milliseconds(500),
            BrokenDateTime(1970, 1, 1, 0, 0, 0));
  EXPECT_EQ(BrokenDateTime(1970, 1, 1, 0, 0, 0) - milliseconds(500),
            BrokenDateTime(1970, 1, 1, 0, 0, 0));
  EXPECT_EQ(BrokenDateTime(1969, 12, 31, 23, 59, 57) + milliseconds(1500),
            BrokenDateTime(1969, 12, 31, 23, 59, 59));
}

TEST(TimeOfDay, NormaliseAndOffset)
{
  EXPECT_EQ(NormaliseTimeOfDay(-10), 86390);
  EXPECT_EQ(NormaliseTimeOfDay(90000), 3600);
  EXPECT_EQ(NormaliseTimeOfDay(0), 0);
  EXPECT_EQ(NormaliseTimeOfDay(86400), 0);
  EXPECT_EQ(NormaliseTimeOfDay(-86400 * 5 - 1), 86399);
  EXPECT_TRUE(std::isnan(NormaliseTimeOfDay(std::nan(""))));

  // stays inside [0, 86400) even where adding a day rounds up to 86400
  const double tiny = NormaliseTimeOfDay(-1e-20);
  EXPECT_GE(tiny, 0);
  EXPECT_LT(tiny, 86400);

  // a huge value must not take forever
  const double huge = NormaliseTimeOfDay(-1e300);
  EXPECT_GE(huge, 0);
  EXPECT_LT(huge, 86400);

  EXPECT_EQ(TimeOfDayWithOffset(3600, RoughTimeDelta(120)), 3600 + 7200);
  EXPECT_EQ(TimeOfDayWithOffset(3600, RoughTimeDelta(-120)), 86400 - 3600);
  // no upper wrap
  EXPECT_EQ(TimeOfDayWithOffset(86000, RoughTimeDelta(60)), 89600);
}

TEST(TimeOfDay, TimeStampComparisonsAndCheckUpdate)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(TimeStamp::IsBefore(1, 2));
  EXPECT_FALSE(TimeStamp::IsBefore(2, 2));
  EXPECT_TRUE(TimeStamp::IsAtOrBefore(2, 2));
  EXPECT_TRUE(TimeStamp::IsAtOrAfter(2, 2));
  for (double v : {0., 1.}) {
    EXPECT_FALSE(TimeStamp::IsBefore(nan, v));
    EXPECT_FALSE(TimeStamp::IsAtOrBefore(v, nan));
    EXPECT_FALSE(TimeStamp::IsAtOrAfter(nan, v));
  }

  double last = 100;
  EXPECT_FALSE(TimeStamp::CheckUpdate(last, 105, 10));
  EXPECT_EQ(last, 100);
  EXPECT_TRUE(TimeStamp::CheckUpdate(last, 110, 10));
  EXPECT_EQ(last, 110);
  EXPECT_FALSE(TimeStamp::CheckUpdate(last, 50, 10));
  EXPECT_EQ(last, 50);
}
