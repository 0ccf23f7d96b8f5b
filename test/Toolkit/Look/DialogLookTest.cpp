#include "LookTestUtil.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <gtest/gtest.h>

TEST(Look, DialogTextHeight)
{
  const struct {
    PixelSize screen;
    unsigned dpi, scale_percent;
    unsigned expected;
  } cases[] = {
    /* user scale 1024: min(480 / 20, 12) */
    {{800, 480}, 72, 100, 12},
    {{480, 800}, 72, 100, 12},
    /* a big user scale is capped by the short side */
    {{800, 480}, 144, 200, 24},
    /* a tiny screen: short side / 20 */
    {{320, 200}, 144, 100, 10},
  };

  for (const auto &c : cases) {
    ScopedLayout layout(c.screen, c.dpi, false, c.scale_percent);
    EXPECT_EQ(DialogLook::GetTextHeight(), c.expected)
      << c.screen.width << "x" << c.screen.height;
  }
}
