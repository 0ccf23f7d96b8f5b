#include "FlightData/FLARM/FlarmData.hpp"

#include <gtest/gtest.h>

TEST(FlarmId, FormatAndParse)
{
  EXPECT_EQ(std::string_view{FlarmId{0xDD1234}.Format()}, "DD1234");
  EXPECT_EQ(std::string_view{FlarmId{0xA}.Format()}, "A");

  char *end;
  const char *text = " 0xdd1234,rest";
  EXPECT_EQ(FlarmId::Parse(text, &end), FlarmId{0xDD1234});
  EXPECT_EQ(std::string_view{end}, ",rest");

  EXPECT_FALSE(FlarmId::Parse("xyz", nullptr).IsDefined());
}

TEST(FlarmTraffic, OnlineSources)
{
  for (unsigned code = 0; code < 256; ++code)
    EXPECT_EQ(FlarmTraffic::IsOnlineSource(std::uint8_t(code)),
              code >= 7 && code <= 9) << code;
}

TEST(FlarmData, ClearAndDetect)
{
  FlarmData flarm;
  flarm.Clear();
  EXPECT_FALSE(flarm.IsDetected());
  EXPECT_FALSE(flarm.status.target_available);
  EXPECT_EQ(flarm.status.rx, 0);

  FlarmTraffic *t = flarm.traffic.AllocateTraffic();
  ASSERT_NE(t, nullptr);
  t->Clear(FlarmId{0x123});
  EXPECT_TRUE(t->name.empty());
  EXPECT_FALSE(t->location.IsValid());
  EXPECT_TRUE(flarm.IsDetected());

  flarm.Clear();
  flarm.status.available.Update(10);
  EXPECT_TRUE(flarm.IsDetected());

  /* the list is full at 89 entries */
  flarm.Clear();
  for (unsigned i = 0; i < TrafficList::MAX_COUNT; ++i)
    ASSERT_NE(flarm.traffic.AllocateTraffic(), nullptr);
  EXPECT_TRUE(flarm.traffic.IsFull());
  EXPECT_EQ(flarm.traffic.AllocateTraffic(), nullptr);
}
