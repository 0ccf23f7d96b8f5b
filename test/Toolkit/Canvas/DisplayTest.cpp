#include "Toolkit/Canvas/Display.hpp"

#include <gtest/gtest.h>

TEST(DisplayTest, ChooseDPI)
{
  /* forced, then a custom value for both axes, then the system's */
  EXPECT_EQ(ChooseDPI({120, 130}, {200, 200}, {96, 96}), PixelSize(120, 130));
  EXPECT_EQ(ChooseDPI({0, 0}, {200, 210}, {96, 96}), PixelSize(200, 210));
  EXPECT_EQ(ChooseDPI({0, 0}, {200, 0}, {110, 111}), PixelSize(110, 111));
  /* a virtual X server reports none */
  EXPECT_EQ(ChooseDPI({0, 0}, {0, 0}, {0, 0}), PixelSize(96, 96));
}
