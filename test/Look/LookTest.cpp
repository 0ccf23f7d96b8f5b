#include "Look/InfoBoxLook.hpp"
#include "Look/Look.hpp"
#include "Look/TrailLook.hpp"
#include "Look/VarioLook.hpp"
#include "Toolkit/Look/LookTestUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Look, DarkModeAndInverseInfoBoxes)
{
  /* only the setting 1 is dark; 2 ("follow the system") and anything
     else are light */
  for (unsigned setting = 0; setting < 256; ++setting)
    EXPECT_EQ(Look::IsDarkMode(std::uint8_t(setting)), setting == 1) << setting;

  const struct {
    std::uint8_t theme;
    bool dark, inverse;
  } cases[] = {
    {0, false, false}, {0, true, true},
    {1, false, false}, {1, true, false},
    {2, false, true}, {2, true, true},
    /* unknown themes follow dark mode like 0 */
    {7, false, false}, {7, true, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Look::IsInverseInfoBox(c.theme, c.dark), c.inverse)
      << int(c.theme) << " " << c.dark;
}

TEST(TrailLook, ColoursAndWidths)
{
  ScopedLayout layout({800, 480}, 320);
  const unsigned base = 2 * 320 / 80;

  TrailLook look;

  /* without scaling every pen has the base width */
  look.Initialise(1, false);
  for (unsigned i = 0; i < TrailLook::NUMSNAILCOLORS; ++i) {
    EXPECT_EQ(look.trail_widths[i], base) << i;
    EXPECT_EQ(look.scaled_trail_pens[i].width, base) << i;
    EXPECT_EQ(look.trail_pens[i].width, base) << i;
    EXPECT_EQ(look.scaled_trail_pens[i].color, look.colors[i]) << i;
  }

  /* the vario ramp runs from blue to red */
  EXPECT_EQ(look.colors.front(), Color(0, 0, 255));
  EXPECT_EQ(look.colors.back(), Color(255, 0, 0));

  /* types 4 and 5 share it, 0 and 3 take the default ramp, 2 and 6 have
     their own */
  TrailLook other;
  for (unsigned type : {4u, 5u}) {
    other.Initialise(type, false);
    EXPECT_EQ(other.colors, look.colors) << type;
  }
  other.Initialise(3, false);
  EXPECT_EQ(other.colors.front(), Color(196, 128, 30));
  EXPECT_EQ(other.colors[7], Color(160, 160, 160));
  EXPECT_EQ(other.colors.back(), Color(30, 241, 115));
  const auto default_colors = other.colors;
  other.Initialise(0, false);
  EXPECT_EQ(other.colors, default_colors);
  other.Initialise(2, false);
  EXPECT_EQ(other.colors.front(), Color(255, 0, 0));
  EXPECT_EQ(other.colors.back(), Color(0, 0, 255));
  other.Initialise(6, false);
  EXPECT_EQ(other.colors.front(), Color(0, 0, 0));
  EXPECT_EQ(other.colors.back(), Color(128, 128, 128));

  /* with scaling the upper half widens, never below the base width */
  look.Initialise(1, true);
  for (unsigned i = 0; i < TrailLook::NUMSNAILCOLORS; ++i) {
    const unsigned expected = i > 6
      ? std::max(base, (i - 7) * (16 * 4096 / 1024) / 15)
      : base;
    EXPECT_EQ(look.trail_widths[i], expected) << i;
    EXPECT_EQ(look.scaled_trail_pens[i].width, expected) << i;
    EXPECT_EQ(look.trail_pens[i].width, base) << i;
  }
  EXPECT_GT(look.trail_widths.back(), base);
}

TEST(VarioLook, LayoutSize)
{
  ScopedLayout layout({800, 480}, 96);
  SetUpFonts();

  const struct {
    unsigned width, height, size;
  } cases[] = {
    /* height × 4 / 5 within width … width × 4 / 3 */
    {300, 450, 360},
    {300, 300, 300},
    {300, 1000, 400},
    /* an unknown height takes the width */
    {300, 0, 300},
  };

  VarioLook look;
  for (const auto &c : cases) {
    look.ReinitialiseLayout(c.width, c.height);
    EXPECT_EQ(look.layout_size, c.size) << c.width << "x" << c.height;
    EXPECT_TRUE(look.value_font.IsDefined());
    EXPECT_TRUE(look.label_font.IsDefined());
  }

  /* the fonts follow the size */
  look.ReinitialiseLayout(100, 0);
  const unsigned small = look.value_font.GetHeight();
  look.ReinitialiseLayout(400, 0);
  EXPECT_GT(look.value_font.GetHeight(), small);
}

TEST(InfoBoxLook, FontsFollowTheBox)
{
  ScopedLayout layout({800, 480}, 96);
  SetUpFonts();

  InfoBoxLook look;
  look.Initialise(false, false, 80);
  const unsigned narrow_value = look.value_font.GetHeight();
  const unsigned narrow_title = look.title_font.GetHeight();
  /* the value is the big text, the title a line above it; a two-line
     unit fits beside the value */
  EXPECT_GT(narrow_value, narrow_title);
  EXPECT_LE(2 * look.unit_font.GetHeight(), narrow_value + 2);

  look.ReinitialiseLayout(160);
  EXPECT_GT(look.value_font.GetHeight(), narrow_value);
  EXPECT_GT(look.title_font.GetHeight(), narrow_title);

  /* a scale below 100 % shrinks only the value fonts */
  const unsigned wide_title = look.title_font.GetHeight();
  look.ReinitialiseLayout(160, 50);
  EXPECT_EQ(look.value_font.GetHeight(), narrow_value);
  EXPECT_EQ(look.title_font.GetHeight(), wide_title);
  /* above 100 % the box width still limits them */
  look.ReinitialiseLayout(80, 200);
  EXPECT_EQ(look.value_font.GetHeight(), narrow_value);

  /* without coloured values all six colours are the foreground */
  for (const Color c : look.colors_table)
    EXPECT_EQ(c, look.value.fg_color);
  look.Initialise(false, true, 80);
  EXPECT_NE(look.colors_table[0], look.value.fg_color);
}

TEST(InfoBoxLook, ConvertWidth)
{
  /* fonts at 72 dpi on a 96 dpi screen: 1024 × 100 / 1024 = 100,
     × 72 / 9600 = 0.75 */
  ScopedLayout layout({800, 480}, 96);
  Layout::user_scale = 1024;
  EXPECT_EQ(InfoBoxLook::ConvertWidth(200), 150u);

  /* never wider than the box */
  Layout::font_dpi = 48;
  EXPECT_EQ(InfoBoxLook::ConvertWidth(200), 200u);

  Layout::font_dpi = 0;
  EXPECT_EQ(InfoBoxLook::ConvertWidth(123), 123u);
}
