/* Canvas decisions that need no GL context. */

#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Color.hpp"

#include <gtest/gtest.h>

TEST(CanvasLogicTest, NeedsOutline)
{
  Canvas canvas({100, 100});
  const Color red(255, 0, 0), blue(0, 0, 255);

  /* no pen width: never, whatever its colour */
  canvas.Select(Pen(0, red));
  canvas.Select(Brush(blue));
  EXPECT_FALSE(canvas.NeedsOutline());
  canvas.SelectHollowBrush();
  EXPECT_FALSE(canvas.NeedsOutline());

  /* hollow brush: always */
  canvas.Select(Pen(1, red));
  EXPECT_TRUE(canvas.NeedsOutline());

  /* same RGB, other alpha: no outline */
  canvas.Select(Brush(red.WithAlpha(0x80)));
  EXPECT_FALSE(canvas.NeedsOutline());

  canvas.Select(Brush(blue));
  EXPECT_TRUE(canvas.NeedsOutline());

  /* a brush with alpha 0 is hollow */
  canvas.Select(Brush(red.WithAlpha(0)));
  EXPECT_TRUE(canvas.GetBrush().IsHollow());
  EXPECT_TRUE(canvas.NeedsOutline());
}

TEST(CanvasLogicTest, IsCircleVisible)
{
  const Canvas canvas({100, 100});
  struct Case {
    PixelPoint center;
    unsigned radius;
    bool visible;
  };
  static constexpr Case cases[] = {
    {{-10, 50}, 10, true},   /* x + r = 0 */
    {{-11, 50}, 10, false},
    {{50, -10}, 10, true},
    {{50, -11}, 10, false},
    {{109, 50}, 10, true},   /* x < width + r */
    {{110, 50}, 10, false},
    {{50, 110}, 10, false},
    {{50, 50}, 0, true},
    /* a huge circle around the canvas */
    {{-2000000000, 50}, 4000000000u, true},
  };

  for (const Case &c : cases)
    EXPECT_EQ(canvas.IsCircleVisible(c.center, c.radius), c.visible)
      << c.center.x << "," << c.center.y << " r=" << c.radius;
}

TEST(CanvasLogicTest, StartState)
{
  Canvas canvas;
  EXPECT_EQ(canvas.GetSize(), PixelSize(0, 0));
  EXPECT_EQ(canvas.GetPen().width, 0);
  EXPECT_TRUE(canvas.GetBrush().IsHollow());
  EXPECT_EQ(canvas.GetFont(), nullptr);
  EXPECT_FALSE(canvas.IsBackgroundTransparent());

  canvas.SelectWhitePen();
  EXPECT_EQ(canvas.GetPen(), Pen(1, COLOR_WHITE));
  canvas.SelectNullPen();
  EXPECT_EQ(canvas.GetPen().width, 0);
  EXPECT_EQ(canvas.GetPen().color, COLOR_BLACK);
}

TEST(CanvasLogicTest, DerivedColors)
{
  const Color c = Color::FromFloats(0.2f, 0.4f, 1.0f, 0.5f);

  const Color h = c.Highlight();
  EXPECT_EQ(h.RedByte(), 153);
  EXPECT_EQ(h.GreenByte(), 179);
  EXPECT_EQ(h.BlueByte(), 255);
  EXPECT_EQ(h.Alpha(), 1.f);

  const Color s = c.Shadow();
  EXPECT_EQ(s.RedByte(), 25);
  EXPECT_EQ(s.GreenByte(), 51);
  EXPECT_EQ(s.BlueByte(), 127);
  EXPECT_EQ(s.Alpha(), 1.f);
}

TEST(CanvasLogicTest, PixelRect)
{
  PixelRect rc{10, 20, 30, 40};
  rc.Grow(3);
  EXPECT_EQ(rc, PixelRect(7, 17, 33, 43));
  EXPECT_EQ(PixelRect::Around({5, 6}, 2), PixelRect(3, 4, 7, 8));
  EXPECT_TRUE(PixelRect(5, 5, 5, 9).IsEmpty());
}
