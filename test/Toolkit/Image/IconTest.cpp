#include "Toolkit/Image/MaskedIcon.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <gtest/gtest.h>

TEST(MaskedIcon, DensityChoice)
{
  const struct {
    unsigned dpi;
    bool has160, has320, has480;
    unsigned density;
  } cases[] = {
    /* 300 dpi with only the base and the 160 variant */
    {300, true, false, false, 160},
    {300, true, true, true, 320},
    {400, true, true, true, 480},
    {400, true, true, false, 320},
    {400, false, false, false, 96},
    {399, true, true, true, 320},
    {240, true, true, true, 320},
    {239, true, true, true, 160},
    {128, true, true, true, 160},
    {127, true, true, true, 96},
    {96, true, true, true, 96},
  };

  for (const auto &c : cases)
    EXPECT_EQ(ChooseIconDensity(c.dpi, c.has160, c.has320, c.has480),
              c.density) << c.dpi;
}

TEST(MaskedIcon, Scale)
{
  /* 96 dpi, not small: font_scale 1365 and g = 511 */
  Layout::Initialise({800, 600}, {96, 96}, 100, false, false);
  EXPECT_EQ(Layout::font_scale, 1365u);
  EXPECT_EQ(GetIconDpi(), 96u);
  EXPECT_EQ(GetIconScale(Layout::font_scale, 96), 511u);
  /* a 40 × 40 icon is shown at 19 × 19 */
  EXPECT_EQ(40 * GetIconScale(Layout::font_scale, 96) >> 10, 19u);

  /* 320 dpi with the 320 variant: g is again 511 */
  Layout::Initialise({2000, 1600}, {320, 320}, 100, false, false);
  EXPECT_EQ(GetIconScale(Layout::font_scale, 320), 511u);

  /* a small screen reports two thirds of the DPI; icons see the real one */
  Layout::Initialise({480, 272}, {240, 240}, 100, false, true);
  EXPECT_EQ(Layout::font_dpi, 160u);
  EXPECT_EQ(GetIconDpi(), 240u);

  Layout::Initialise({800, 600}, {96, 96}, 100, false, false);
}
