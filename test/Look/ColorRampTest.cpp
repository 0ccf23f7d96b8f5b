#include "Look/ColorRamp.hpp"

#include <gtest/gtest.h>

#include <ostream>

static std::ostream &
operator<<(std::ostream &os, const RGB8Color &c)
{
  return os << "(" << int(c.red) << "," << int(c.green) << "," << int(c.blue)
            << ")";
}

namespace {

/* heights below zero, as terrain ramps have them */
constexpr ColorRamp ramp[] = {
  {-100, 0, 0, 0},
  {0, 100, 200, 40},
  {0, 10, 20, 30},
  {300, 250, 20, 90},
};

} // namespace

TEST(ColorRampLookup, EndsAndPoints)
{
  const struct {
    int value;
    unsigned bits;
    RGB8Color expected;
  } cases[] = {
    /* below the first point: the first colour, unmixed */
    {-30000, 6, {0, 0, 0}},
    {-101, 6, {0, 0, 0}},
    /* at or above the last point: the last colour */
    {300, 6, {250, 20, 90}},
    {30000, 6, {250, 20, 90}},
    /* two points at one height: the upper one wins from there on */
    {0, 6, {10, 20, 30}},
    /* a third of the way with 6 bits: f = (100 << 6) / 300 = 21 */
    {100, 6, {(21 * 250 + 43 * 10) >> 6, (21 * 20 + 43 * 20) >> 6,
              (21 * 90 + 43 * 30) >> 6}},
    /* half way from the first point: f = 32 */
    {-50, 6, {50, 100, 20}},
    /* 0 bits: the lower point's colour however close the next one is */
    {299, 0, {10, 20, 30}},
    {-1, 0, {0, 0, 0}},
  };

  for (const auto &c : cases)
    EXPECT_EQ(ColorRampLookup(c.value, ramp, c.bits), c.expected)
      << c.value << " with " << c.bits << " bits";
}

TEST(ColorRampLookup, Degenerate)
{
  EXPECT_EQ(ColorRampLookup(5, {}, 6), RGB8Color(0, 0, 0));

  const ColorRamp single[] = {{10, 1, 2, 3}};
  EXPECT_EQ(ColorRampLookup(-5, single, 6), RGB8Color(1, 2, 3));
  EXPECT_EQ(ColorRampLookup(50, single, 6), RGB8Color(1, 2, 3));

  /* 16 bits mix as finely as the channels allow; more do not overflow */
  const ColorRamp wide[] = {{-32768, 0, 0, 0}, {32767, 255, 255, 255}};
  EXPECT_EQ(ColorRampLookup(0, wide, 16), RGB8Color(127, 127, 127));
  EXPECT_EQ(ColorRampLookup(0, wide, 40), RGB8Color(127, 127, 127));
}
