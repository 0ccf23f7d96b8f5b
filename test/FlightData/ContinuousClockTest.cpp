#include "FlightData/ContinuousClock.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <gtest/gtest.h>

namespace {

constexpr BrokenDate NO_DATE = BrokenDate::Invalid();

double
Apply(ContinuousClock &clock, double t, BrokenDate date = NO_DATE)
{
  return clock.Apply(t, date, BrokenTime::FromSecondOfDay(unsigned(t)));
}

double
Hms(unsigned h, unsigned m, double s)
{
  return h * 3600. + m * 60. + s;
}

} // namespace

TEST(ContinuousClock, MidnightWithoutDates)
{
  ContinuousClock clock;
  EXPECT_EQ(Apply(clock, Hms(23, 59, 58)), Hms(23, 59, 58));
  EXPECT_EQ(Apply(clock, Hms(0, 0, 1)), 86401);
  EXPECT_EQ(Apply(clock, Hms(0, 0, 2)), 86402);
}

TEST(ContinuousClock, DateChangesBeforeTheTimeWraps)
{
  const BrokenDate d{2024, 2, 28}, d1{2024, 2, 29};

  ContinuousClock clock;
  EXPECT_EQ(Apply(clock, Hms(23, 59, 59.5), d), Hms(23, 59, 59.5));
  EXPECT_EQ(Apply(clock, Hms(23, 59, 59.8), d1), 86400);
  EXPECT_DOUBLE_EQ(Apply(clock, 0.2, d1), 86400.2);
  EXPECT_DOUBLE_EQ(Apply(clock, 10, d1), 86410);
}

TEST(ContinuousClock, DateChangesAfterTheTimeWraps)
{
  const BrokenDate d{2023, 12, 31}, d1{2024, 1, 1};

  ContinuousClock clock;
  Apply(clock, Hms(23, 59, 59), d);

  /* the receiver still reports the old date: the wrap advances it */
  BrokenDate date = d;
  EXPECT_EQ(clock.Apply(1, date, BrokenTime{0, 0, 1}), 86401);
  EXPECT_EQ(date, d1);

  /* ... and the previous date after the wrap is corrected */
  date = d;
  EXPECT_EQ(clock.Apply(2, date, BrokenTime{0, 0, 2}), 86402);
  EXPECT_EQ(date, d1);

  /* the right date continues without a jump */
  EXPECT_EQ(Apply(clock, 3, d1), 86403);
}

TEST(ContinuousClock, BackwardSteps)
{
  struct Case {
    const char *name;
    double first, second, expected;
  } cases[] = {
    {"1 s back is jitter", Hms(12, 0, 0), Hms(11, 59, 59), Hms(12, 0, 0)},
    {"2 s back is jitter", Hms(12, 0, 0), Hms(11, 59, 58), Hms(12, 0, 0)},
    {"3 h back is accepted", Hms(12, 0, 0), Hms(9, 0, 0), Hms(9, 0, 0)},
    {"13 h back resets", Hms(22, 0, 0), Hms(9, 0, 0), Hms(9, 0, 0)},
  };

  for (const auto &c : cases) {
    ContinuousClock clock;
    Apply(clock, c.first);
    EXPECT_EQ(Apply(clock, c.second), c.expected) << c.name;
  }

  /* a reset forgets the days counted so far */
  ContinuousClock clock;
  Apply(clock, Hms(23, 59, 0));
  ASSERT_EQ(Apply(clock, Hms(0, 30, 0)), 86400 + Hms(0, 30, 0));
  ASSERT_EQ(Apply(clock, Hms(14, 0, 0)), 86400 + Hms(14, 0, 0));
  EXPECT_EQ(Apply(clock, Hms(0, 40, 0)), Hms(0, 40, 0));
}

TEST(ContinuousClock, DateGoingBackResets)
{
  ContinuousClock clock;
  Apply(clock, Hms(10, 0, 0), BrokenDate{2024, 5, 10});
  EXPECT_EQ(Apply(clock, Hms(10, 0, 0), BrokenDate{2024, 5, 12}), 2 * 86400 + Hms(10, 0, 0));

  /* the date went back by days: the new date is the reference */
  EXPECT_EQ(Apply(clock, Hms(11, 0, 0), BrokenDate{2024, 5, 9}), Hms(11, 0, 0));
  EXPECT_EQ(Apply(clock, Hms(11, 0, 0), BrokenDate{2024, 5, 10}), 86400 + Hms(11, 0, 0));
}

TEST(ContinuousClock, UpdateRecord)
{
  NMEAInfo info;
  info.Reset();
  info.clock = 10;

  ContinuousClock clock;
  info.time = 5;
  clock.Update(info);     // no time: nothing happens
  EXPECT_EQ(info.time, 5);

  info.SetDate(BrokenDate{2024, 7, 1});
  info.SetTimeOfDay(Hms(23, 59, 59));
  clock.Update(info);
  info.SetDate(BrokenDate{2024, 7, 2});
  info.SetTimeOfDay(1);
  clock.Update(info);
  EXPECT_EQ(info.time, 86401);
}
