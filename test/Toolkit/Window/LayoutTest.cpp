#include "Toolkit/Window/Layout.hpp"

#include <gtest/gtest.h>

TEST(LayoutTest, SmallLandscapeScreen)
{
  const PixelSize screen{480, 272}, dpi{96, 96};
  /* 272 × 5 = 1360 < 96 × 16 = 1536: under 3.2 inches */
  ASSERT_TRUE(Layout::IsSmallScreen(screen, dpi, Layout::SIZE_AUTOMATIC));
  Layout::Initialise(screen, dpi, 100, false, true);

  EXPECT_TRUE(Layout::landscape);
  EXPECT_EQ(Layout::short_side, 272u);
  EXPECT_EQ(Layout::scale_1024, 1160u);
  EXPECT_EQ(Layout::scale, 1u);
  EXPECT_EQ(Layout::pt_scale, 1365u);
  EXPECT_EQ(Layout::font_scale, 910u);
  EXPECT_EQ(Layout::font_dpi, 64u);
  EXPECT_EQ(Layout::user_scale, 910u);
  EXPECT_EQ(Layout::text_padding, 1u);
  /* min(272 / 12, 910 × 23 / 1024) */
  EXPECT_EQ(Layout::control_height, 20u);
  EXPECT_EQ(Layout::min_control_height, 20u);
  EXPECT_EQ(Layout::drag_threshold, 7u);
  EXPECT_EQ(Layout::dpi_scale_80, 1228u);
  EXPECT_EQ(Layout::dpi_scale_160, 1024u);
  EXPECT_FALSE(Layout::HasEnlargedControls());
}

TEST(LayoutTest, ScaleFollowsTheShortSide)
{
  struct Case {
    PixelSize screen;
    unsigned scale_1024;
  };
  static constexpr Case cases[] = {
    {{800, 480}, 2048},
    {{480, 800}, 2048},
    /* square: divided by 320 */
    {{600, 600}, 1920},
    /* below 240 pixels it stays 1.0 */
    {{320, 200}, 1024},
    {{100, 100}, 1024},
  };

  for (const Case &c : cases) {
    Layout::Initialise(c.screen, {96, 96}, 100, false, false);
    EXPECT_EQ(Layout::scale_1024, c.scale_1024)
      << c.screen.width << "x" << c.screen.height;
    EXPECT_EQ(Layout::scale, c.scale_1024 / 1024);
  }
}

TEST(LayoutTest, TouchScreenEnlargesControls)
{
  Layout::Initialise({800, 480}, {160, 160}, 100, true, false);
  EXPECT_EQ(Layout::pt_scale, 2275u);
  EXPECT_EQ(Layout::control_height, 40u);
  /* 160 × 1024 / 72 × 30 / 1024 */
  EXPECT_EQ(Layout::min_control_height, 66u);
  EXPECT_TRUE(Layout::HasEnlargedControls());
  EXPECT_EQ(Layout::drag_threshold, 62u);
  EXPECT_EQ(Layout::dpi_scale_160, 1024u);
  EXPECT_EQ(Layout::dpi_scale_80, 2048u);

  unsigned h, v;
  /* the touch minimum wins over a small font */
  EXPECT_EQ(Layout::GetMinimumControlHeight(20, h, v), 66u);
  EXPECT_EQ(h, 2 * Layout::text_padding);
  EXPECT_EQ(v, 23u);

  /* without touch the control height stays */
  Layout::Initialise({800, 480}, {160, 160}, 100, false, false);
  EXPECT_EQ(Layout::min_control_height, 40u);
  EXPECT_FALSE(Layout::HasEnlargedControls());
  EXPECT_EQ(Layout::drag_threshold, 13u);
  EXPECT_EQ(Layout::GetMinimumControlHeight(50, h, v),
            50 + 2 * Layout::text_padding);
  EXPECT_EQ(v, Layout::text_padding);
}

TEST(LayoutTest, SmallScreenModes)
{
  /* portrait compares the width with the horizontal DPI */
  EXPECT_TRUE(Layout::IsSmallScreen({272, 480}, {96, 200}, 0));
  EXPECT_FALSE(Layout::IsSmallScreen({480, 800}, {96, 96}, 0));
  EXPECT_FALSE(Layout::IsSmallScreen({272, 480}, {50, 200}, 0));
  /* forced */
  EXPECT_TRUE(Layout::IsSmallScreen({1920, 1080}, {96, 96}, 1));
  EXPECT_FALSE(Layout::IsSmallScreen({272, 480}, {96, 96}, 2));

  /* a small screen shrinks the fonts and the user scale by 2/3 */
  Layout::Initialise({800, 480}, {96, 144}, 150, false, true);
  EXPECT_EQ(Layout::pt_scale, 2048u);
  EXPECT_EQ(Layout::font_scale, 1365u);
  EXPECT_EQ(Layout::font_dpi, 96u);
  EXPECT_EQ(Layout::user_scale, 2048u);
}
