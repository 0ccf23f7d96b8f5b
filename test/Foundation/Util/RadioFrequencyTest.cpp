#include "Foundation/Util/RadioFrequency.hpp"

#include <gtest/gtest.h>

TEST(RadioFrequency, Parse)
{
  struct Case {
    const char *text;
    unsigned khz; // 0 = null
  };

  const Case cases[] = {
    {"123.450", 123450},
    {"123.45", 123450},
    {"118.000", 118000},
    {"118", 118000},
    {"118.005", 118005},
    {"136.990", 136990},
    {"118.020", 0},   // remainder 20 modulo 25 kHz: no such channel
    {"118.025", 118025},
    {"136.995", 0},
    {"123.445", 0},   // an 8.33 kHz ending that does not exist
    {"123.4525", 0},  // rounds to 123453 kHz: not a multiple of 5
    {"123.4499", 123450}, // rounds to the channel
    {"137.000", 0},
    {"117.975", 0},
    {"", 0},
    {"abc", 0},
    {"123,450", 0},
    {"1e2", 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const auto f = RadioFrequency::Parse(c.text);
    if (c.khz == 0)
      EXPECT_FALSE(f.IsDefined());
    else {
      ASSERT_TRUE(f.IsDefined());
      EXPECT_EQ(f.GetKiloHertz(), c.khz);
      EXPECT_EQ(f.GetRaw(), c.khz - 100000);
    }
  }
}

TEST(RadioFrequency, Format)
{
  char buffer[16];

  ASSERT_NE(RadioFrequency::FromRaw(18000).Format(buffer, sizeof(buffer)), nullptr);
  EXPECT_STREQ(buffer, "118.000");

  ASSERT_NE(RadioFrequency::FromKiloHertz(118005).Format(buffer, sizeof(buffer)), nullptr);
  EXPECT_STREQ(buffer, "118.005");

  EXPECT_EQ(RadioFrequency::Null().Format(buffer, sizeof(buffer)), nullptr);
  /* off the grid */
  EXPECT_EQ(RadioFrequency::FromRaw(23445).Format(buffer, sizeof(buffer)), nullptr);
  EXPECT_EQ(RadioFrequency::FromRaw(37000).Format(buffer, sizeof(buffer)), nullptr);
  /* too small for the text and its terminator */
  EXPECT_EQ(RadioFrequency::FromRaw(18000).Format(buffer, 7), nullptr);
}

TEST(RadioFrequency, Offset)
{
  struct Case {
    unsigned from;
    double offset;
    unsigned khz; // 0 = the offset fails
  };

  const Case cases[] = {
    {118015, 5, 118025},     // 118.020 is skipped
    {118025, -5, 118015},
    {118010, 5, 118015},
    {118030, -5, 118025},
    {123500, 1000, 124500},
    {123500, -1000, 122500},
    {136500, 1000, 0},       // above 136.999
    {118000, -5, 0},         // below 118.000
    {136990, 5, 0},          // 136.995 does not exist, 137.000 is out
    {122500, 5.9, 122505},   // truncated to whole kHz
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.offset);
    auto f = RadioFrequency::FromKiloHertz(c.from);
    ASSERT_TRUE(f.IsValid());
    if (c.khz == 0) {
      EXPECT_FALSE(f.Offset(c.offset));
      EXPECT_EQ(f.GetKiloHertz(), c.from);
    } else {
      EXPECT_TRUE(f.Offset(c.offset));
      EXPECT_EQ(f.GetKiloHertz(), c.khz);
    }
  }
}
