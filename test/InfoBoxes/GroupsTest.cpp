#include "InfoBoxes/InfoBoxGroups.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(InfoBoxGroups, Format)
{
  char buffer[256];
  const struct {
    std::uint32_t mask;
    const char *expected;
  } cases[] = {
    {0b101, "Altitude, Glide"},
    {1u << 11, "Other"},
    {0b110000000000, "System, Other"},
    {ALL_INFOBOX_GROUPS, "All"},
    {0, "None"},
  };

  for (const auto &c : cases)
    EXPECT_STREQ(FormatInfoBoxGroups(c.mask, buffer, sizeof(buffer)),
                 c.expected) << c.mask;
}

TEST(InfoBoxGroups, OverflowEndsAfterTheLastWholePiece)
{
  /* "Altitude, Vario and thermal, Glide" */
  const struct {
    std::size_t capacity;
    const char *expected;
  } cases[] = {
    {0, ""},
    {8, ""},
    {9, "Altitude"},
    /* room for the separator but not the next name */
    {11, "Altitude, "},
    {29, "Altitude, Vario and thermal"},
    {36, "Altitude, Vario and thermal, Glide"},
  };

  for (const auto &c : cases) {
    std::string buffer(64, 'x');
    EXPECT_STREQ(FormatInfoBoxGroups(0b111, buffer.data(), c.capacity),
                 c.expected) << c.capacity;
  }
}

TEST(InfoBoxGroups, ArrangementOrientation)
{
  InfoBoxLayout::Layout two_columns{}, two_rows{};
  two_columns.count = two_rows.count = 8;
  for (unsigned i = 0; i < 4; ++i) {
    const int y = int(i) * 50;
    two_columns.positions[i] = {0, y, 60, y + 50};
    two_columns.positions[4 + i] = {500, y, 560, y + 50};

    const int x = int(i) * 100;
    two_rows.positions[i] = {x, 0, x + 100, 40};
    two_rows.positions[4 + i] = {x, 300, x + 100, 340};
  }

  EXPECT_TRUE(IsVerticalInfoBoxArrangement(two_columns));
  EXPECT_FALSE(IsVerticalInfoBoxArrangement(two_rows));

  InfoBoxLayout::Layout none{};
  EXPECT_FALSE(IsVerticalInfoBoxArrangement(none));
}

#include "InfoBoxes/InfoBoxGroupsDataField.hpp"

TEST(InfoBoxGroups, DataFieldFollowsTheMask)
{
  InfoBoxGroupsDataField df(0b101);
  EXPECT_STREQ(df.GetAsString(), "Altitude, Glide");
  df.SetMask(ALL_INFOBOX_GROUPS);
  EXPECT_STREQ(df.GetAsString(), "All");
  df.SetMask(0);
  EXPECT_STREQ(df.GetAsString(), "None");
}
