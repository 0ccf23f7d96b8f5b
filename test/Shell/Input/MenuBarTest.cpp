#include "Shell/Input/MenuBar.hpp"

#include <gtest/gtest.h>

TEST(MenuBar, PortraitRectangles)
{
  const PixelRect area{0, 0, 480, 800};
  for (unsigned cap : {0u, 100u}) {
    const int r = cap == 0 ? 133 : 100;
    for (unsigned i = 1; i <= 4; ++i)
      EXPECT_EQ(GetMenuButtonRect(i, area, cap),
                (PixelRect{int(120 * (i - 1)), 800 - r, int(120 * i), 800}))
        << i;
    EXPECT_EQ(GetMenuButtonRect(5, area, cap), (PixelRect{320, 0, 480, r}));
    EXPECT_EQ(GetMenuButtonRect(7, area, cap), (PixelRect{320, 2 * r, 480, 3 * r}));
  }
  /* button 0 lies outside */
  EXPECT_EQ(GetMenuButtonRect(0, area, 0), (PixelRect{480, 800, 600, 933}));
}

TEST(MenuBar, LandscapeRectangles)
{
  const PixelRect area{0, 0, 800, 480};
  for (unsigned i = 1; i <= 4; ++i)
    EXPECT_EQ(GetMenuButtonRect(i, area, 50),
              (PixelRect{0, int(96 * (i - 1)), 160, int(96 * i)})) << i;
  for (unsigned i = 5; i <= 9; ++i)
    EXPECT_EQ(GetMenuButtonRect(i, area, 50),
              (PixelRect{640, int(96 * (i - 5)), 800, int(96 * (i - 4))})) << i;
}

TEST(MenuBar, MapButtonRectangles)
{
  const PixelRect q{0, 20, 400, 300};
  /* only the zoom buttons */
  auto r = GetMapButtonRects(q, 30, 4, false, false);
  EXPECT_EQ(r.zoom_in, (PixelRect{366, 24, 396, 54}));
  EXPECT_EQ(r.zoom_out, (PixelRect{366, 58, 396, 88}));

  /* all of them, one below the other */
  r = GetMapButtonRects(q, 30, 4, true, true);
  EXPECT_EQ(r.menu, (PixelRect{366, 24, 396, 54}));
  EXPECT_EQ(r.quick_menu, (PixelRect{366, 58, 396, 88}));
  EXPECT_EQ(r.zoom_in, (PixelRect{366, 92, 396, 122}));

  /* an area too short keeps the squares inside */
  r = GetMapButtonRects({0, 0, 400, 40}, 30, 4, true, true);
  EXPECT_EQ(r.zoom_out, (PixelRect{366, 10, 396, 40}));
  /* an empty area */
  r = GetMapButtonRects({10, 10, 10, 10}, 30, 4, true, true);
  EXPECT_EQ(r.menu, (PixelRect{10, 10, 40, 40}));
}
