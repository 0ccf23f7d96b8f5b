#include "Gauges/Charts/FlightStatisticsRenderer.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <gtest/gtest.h>

TEST(BarographHourTicks, WholeLocalHoursStrictlyInside)
{
  struct Row {
    const char *name;
    double from, to;
    int offset;
    std::vector<double> ticks;
  } rows[] = {
    {"08:10 to 09:45", 8 + 10 / 60., 9.75, 0, {9}},
    /* local 09:40 to 11:15: whole local hours are half UTC hours */
    {"UTC+90", 8 + 10 / 60., 9.75, 90, {8.5, 9.5}},
    {"UTC-60", 8 + 10 / 60., 9.75, -60, {9}},
    /* hours on the ends are not ticked */
    {"08:00 to 10:00", 8, 10, 0, {9}},
    {"within one hour", 8.1, 8.9, 0, {}},
    {"empty range", 9, 9, 0, {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    const auto ticks = BarographHourTicks(r.from, r.to, r.offset);
    ASSERT_EQ(ticks.size(), r.ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i)
      EXPECT_NEAR(ticks[i], r.ticks[i], 1e-9);
  }
}

TEST(WindProfileArrows, OneEvery25Units)
{
  const unsigned scale = Layout::scale_1024;
  Layout::scale_1024 = 1024;
  /* 40 units high: n = 1, so no arrow at all */
  EXPECT_EQ(WindProfileArrowCount(40), 0u);
  EXPECT_EQ(WindProfileArrowCount(49), 0u);
  EXPECT_EQ(WindProfileArrowCount(50), 1u);
  EXPECT_EQ(WindProfileArrowCount(200), 7u);
  /* twice the scale: twice the room per arrow */
  Layout::scale_1024 = 2048;
  EXPECT_EQ(WindProfileArrowCount(200), 3u);
  Layout::scale_1024 = scale;
}
