#include "Device/Job/RecordedFlight.hpp"

#include <gtest/gtest.h>

namespace {

void
Add(RecordedFlightList &list, BrokenDate date, unsigned hour, unsigned minute = 0)
{
  RecordedFlightInfo *f = list.Append();
  ASSERT_NE(f, nullptr);
  f->date = date;
  f->start_time = BrokenTime(hour, minute);
  f->end_time = BrokenTime(hour + 1, minute);
}

} // namespace

TEST(RecordedFlightList, NewestAndNumberOfDay)
{
  const BrokenDate day(2024, 5, 1), next(2024, 5, 2), before(2023, 12, 31);

  RecordedFlightList list;
  EXPECT_EQ(list.FindNewest(), 0u);
  Add(list, day, 10);
  EXPECT_EQ(list.FindNewest(), 0u);
  Add(list, day, 14);
  EXPECT_EQ(list.FindNewest(), 1u);
  EXPECT_EQ(list.FlightNumberOfDay(list[1]), 2u);
  EXPECT_EQ(list.FlightNumberOfDay(list[0]), 1u);

  /* a later date wins over a later time; an earlier one never */
  Add(list, before, 23);
  Add(list, next, 6);
  Add(list, day, 9);
  EXPECT_EQ(list.FindNewest(), 3u);
  EXPECT_EQ(list.FlightNumberOfDay(list[3]), 1u);
  EXPECT_EQ(list.FlightNumberOfDay(list[1]), 3u);  /* 9:00 and 10:00 before */

  /* a full tie keeps the earlier entry */
  Add(list, next, 6);
  EXPECT_EQ(list.FindNewest(), 3u);
  EXPECT_EQ(list.FlightNumberOfDay(list[5]), 1u);
}

TEST(RecordedFlightList, TakesNoMoreThan128)
{
  RecordedFlightList list;
  for (unsigned i = 0; i < RecordedFlightList::MAX_SIZE; ++i)
    ASSERT_NE(list.Append(), nullptr);
  EXPECT_TRUE(list.full());
  EXPECT_EQ(list.Append(), nullptr);
  EXPECT_EQ(list.size(), 128u);
}
