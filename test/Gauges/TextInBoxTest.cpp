#include "Gauges/TextInBox.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LabelBlock, RejectsOverlapsAndRecordsBothBands)
{
  LabelBlock block;
  EXPECT_TRUE(block.Check({10, 10, 60, 30}));
  EXPECT_FALSE(block.Check({10, 10, 60, 30}));

  /* rows 120 ... 140: bands 0 and 1 */
  block.Reset();
  ASSERT_TRUE(block.Check({100, 120, 200, 140}));
  /* entirely in band 0, touching the box's top row */
  EXPECT_FALSE(block.Check({150, 100, 160, 120}));
  /* entirely in band 1 */
  EXPECT_FALSE(block.Check({150, 135, 160, 150}));
  /* beside it */
  EXPECT_TRUE(block.Check({300, 120, 400, 140}));

  block.Reset();
  EXPECT_TRUE(block.Check({10, 10, 60, 30}));
}

TEST(LabelBlock, FullBandStillAcceptsButForgets)
{
  LabelBlock block;
  for (int i = 0; i < 64; ++i)
    ASSERT_TRUE(block.Check({i * 10, 0, i * 10 + 5, 10}));
  /* the 65th is accepted but not recorded */
  EXPECT_TRUE(block.Check({1000, 0, 1100, 10}));
  EXPECT_TRUE(block.Check({1000, 0, 1100, 10}));
  /* the first 64 still block */
  EXPECT_FALSE(block.Check({0, 0, 5, 10}));
}

TEST(LabelBlock, BoxAboveTheScreenUsesTheLastBand)
{
  LabelBlock block;
  ASSERT_TRUE(block.Check({0, -20, 50, -5}));
  EXPECT_FALSE(block.Check({10, -18, 40, -10}));
  /* band 0 is free */
  EXPECT_TRUE(block.Check({0, 0, 50, 10}));
}

TEST(TextInBox, Placement)
{
  const PixelRect screen{0, 0, 640, 480};
  constexpr unsigned pad = 2;

  struct Case {
    const char *name;
    PixelPoint p;
    TextInBoxMode mode;
    PixelPoint text;
    PixelRect box;
  } cases[] = {
    {"left above", {100, 100}, {2, 0, 0, 0}, {100, 80}, {97, 78, 152, 102}},
    {"centred", {100, 100}, {2, 1, 1, 0}, {75, 90}, {72, 88, 127, 112}},
    {"right below", {100, 100}, {2, 2, 2, 0}, {50, 100}, {47, 98, 102, 122}},
    /* pill: horizontal padding (h + 2p) / 2 */
    {"pill", {100, 100}, {6, 0, 2, 0}, {100, 100}, {87, 98, 162, 122}},
    /* 10 px above the screen: moved down to the top */
    {"kept inside top", {100, -10}, {2, 0, 2, 1}, {100, 2}, {97, 0, 152, 24}},
    {"kept inside right", {630, 100}, {2, 0, 2, 1}, {588, 100},
     {585, 98, 640, 122}},
    {"kept inside bottom left", {-30, 475}, {2, 0, 2, 1}, {3, 458},
     {0, 456, 55, 480}},
    {"not kept", {100, -10}, {2, 0, 2, 0}, {100, -10}, {97, -12, 152, 12}},
  };

  for (const auto &c : cases) {
    const auto placed = PlaceTextInBox({50, 20}, c.p, c.mode, screen, pad);
    EXPECT_EQ(placed.text.x, c.text.x) << c.name;
    EXPECT_EQ(placed.text.y, c.text.y) << c.name;
    EXPECT_EQ(placed.box.left, c.box.left) << c.name;
    EXPECT_EQ(placed.box.top, c.box.top) << c.name;
    EXPECT_EQ(placed.box.right, c.box.right) << c.name;
    EXPECT_EQ(placed.box.bottom, c.box.bottom) << c.name;
  }
}

TEST(TextInBox, PackedModeAndText)
{
  const auto mode = TextInBoxMode::FromPacked(0x01020105);
  EXPECT_EQ(mode.shape, 5);
  EXPECT_EQ(mode.align, 1);
  EXPECT_EQ(mode.vertical, 2);
  EXPECT_EQ(mode.move_in_view, 1);

  EXPECT_EQ(TextInBoxText(nullptr), "?");
  EXPECT_EQ(TextInBoxText(""), "?");
  EXPECT_EQ(TextInBoxText("ab\xff"), "?");
  EXPECT_EQ(TextInBoxText("\xc3"), "?");
  EXPECT_EQ(TextInBoxText("Zürich"), "Zürich");
}

TEST(TextInBox, OutlineRadius)
{
  EXPECT_EQ(OutlineRadius(23, false), 1u);
  EXPECT_EQ(OutlineRadius(24, false), 2u);
  EXPECT_EQ(OutlineRadius(31, true), 1u);
  EXPECT_EQ(OutlineRadius(48, true), 3u);
}

} // namespace
