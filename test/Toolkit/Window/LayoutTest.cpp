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
