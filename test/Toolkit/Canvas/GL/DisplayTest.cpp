#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <gtest/gtest.h>

TEST(DisplayGLTest, DPIAndTouchScreen)
{
  UI::Display display;

  /* a virtual X server reports no DPI */
  const PixelSize system = display.GetDPI();
  EXPECT_GT(system.width, 0u);
  EXPECT_GT(system.height, 0u);

  EXPECT_EQ(display.GetDPI({200, 210}), PixelSize(200, 210));
  display.ForceDPI(120, 130);
  EXPECT_EQ(display.GetDPI({200, 210}), PixelSize(120, 130));

  display.SetTouchScreen(true);
  EXPECT_TRUE(display.IsTouchScreen());

  Layout::InitialiseForDisplay(display, {480, 272}, 100, {0, 0}, 0);
  /* 130 DPI vertically: 272 × 5 < 130 × 16 */
  EXPECT_TRUE(Layout::small_screen);
  EXPECT_EQ(Layout::pt_scale, 130u * 1024 / 72);
  EXPECT_EQ(Layout::dpi_scale_80, 120u * 1024 / 80);
}
