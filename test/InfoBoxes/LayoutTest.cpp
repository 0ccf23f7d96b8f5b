#include "InfoBoxes/InfoBoxLayout.hpp"

#include <gtest/gtest.h>

#include <ostream>

using namespace InfoBoxLayout;

static std::ostream &
operator<<(std::ostream &os, const PixelRect &rc)
{
  return os << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", "
            << rc.bottom << ")";
}

namespace {

/* every rectangle of the layout lies inside its rectangle and none is
   inverted */
::testing::AssertionResult
IsSound(const Layout &l)
{
  const PixelRect &r = l.rect;
  auto inside = [&](const PixelRect &rc) {
    return rc.left >= r.left && rc.right <= r.right && rc.top >= r.top &&
      rc.bottom <= r.bottom && rc.left <= rc.right && rc.top <= rc.bottom;
  };

  for (unsigned i = 0; i < l.count; ++i)
    if (!inside(l.positions[i]))
      return ::testing::AssertionFailure() << "box " << i << " " << l.positions[i];
  if (!inside(l.remaining))
    return ::testing::AssertionFailure() << "remaining " << l.remaining;
  if (l.vario != PixelRect{0, 0, 0, 0} && !inside(l.vario))
    return ::testing::AssertionFailure() << "vario " << l.vario;
  return ::testing::AssertionSuccess();
}

/* no two boxes overlap, and none overlaps the map or the vario */
::testing::AssertionResult
IsDisjoint(const Layout &l)
{
  for (unsigned i = 0; i < l.count; ++i) {
    if (l.positions[i].Overlaps(l.remaining))
      return ::testing::AssertionFailure() << "box " << i << " over the map";
    if (l.HasVario() && l.positions[i].Overlaps(l.vario))
      return ::testing::AssertionFailure() << "box " << i << " over the vario";
    for (unsigned j = i + 1; j < l.count; ++j)
      if (l.positions[i].Overlaps(l.positions[j]))
        return ::testing::AssertionFailure() << "boxes " << i << " and " << j;
  }
  return ::testing::AssertionSuccess();
}

} // namespace

TEST(InfoBoxLayout, Geometries)
{
  struct Case {
    PixelSize size;
    unsigned geometry, title_scale;
    unsigned used, width, height, count;
    /* box 0 and the last box */
    PixelRect first, last;
    PixelRect remaining, vario;
  };

  const Case cases[] = {
    /* landscape split: two columns of four 140 × 120 */
    {{800, 480}, 0, 100, 0, 140, 120, 8,
     {0, 0, 140, 120}, {660, 360, 800, 480}, {140, 0, 660, 480}, {}},
    /* portrait split: rows of four 120 × 85; the title size grows them */
    {{480, 800}, 0, 100, 0, 120, 85, 8,
     {0, 0, 120, 85}, {360, 715, 480, 800}, {0, 85, 480, 715}, {}},
    {{480, 800}, 0, 120, 0, 120, 98, 8,
     {0, 0, 120, 98}, {360, 702, 480, 800}, {0, 98, 480, 702}, {}},
    {{480, 800}, 0, 150, 0, 120, 108, 8,
     {0, 0, 120, 108}, {360, 692, 480, 800}, {0, 108, 480, 692}, {}},
    /* an uneven height: the last box of each column takes the rest */
    {{800, 481}, 0, 100, 0, 140, 120, 8,
     {0, 0, 140, 120}, {660, 360, 800, 481}, {140, 0, 660, 481}, {}},
    /* right column with vario */
    {{800, 480}, 6, 100, 6, 115, 80, 9,
     {570, 0, 685, 80}, {685, 400, 800, 480}, {0, 0, 570, 480},
     {685, 0, 800, 240}},
    /* two left columns and a wider right column with vario */
    {{800, 480}, 20, 100, 20, 88, 80, 15,
     {0, 0, 88, 80}, {88, 400, 176, 480}, {176, 0, 692, 480},
     {692, 0, 800, 240}},
    /* orientation swaps */
    {{480, 800}, 6, 100, 13, 96, 68, 8,
     {0, 664, 96, 732}, {288, 732, 384, 800}, {0, 0, 480, 664},
     {384, 664, 480, 800}},
    {{800, 480}, 13, 100, 6, 115, 80, 9,
     {570, 0, 685, 80}, {685, 400, 800, 480}, {0, 0, 570, 480},
     {685, 0, 800, 240}},
    {{480, 800}, 19, 100, 8, 80, 57, 12,
     {0, 686, 80, 743}, {400, 743, 480, 800}, {0, 0, 480, 686}, {}},
    /* numbers out of range and retired ones */
    {{800, 480}, 30, 100, 0, 140, 120, 8,
     {0, 0, 140, 120}, {660, 360, 800, 480}, {140, 0, 660, 480}, {}},
    {{800, 480}, 4, 100, 2, 140, 120, 8,
     {0, 0, 140, 120}, {140, 360, 280, 480}, {280, 0, 800, 480}, {}},
    /* square screens lay out in portrait */
    {{240, 240}, 0, 100, 0, 60, 32, 8,
     {0, 0, 60, 32}, {180, 208, 240, 240}, {0, 32, 240, 208}, {}},
    {{100, 50}, 0, 100, 0, 16, 12, 8,
     {0, 0, 16, 12}, {84, 36, 100, 50}, {16, 0, 84, 50}, {}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height
                 << " g" << c.geometry << " s" << c.title_scale);
    const Layout l = Calculate(PixelRect{c.size}, c.geometry, c.title_scale);
    EXPECT_EQ(l.geometry, c.used);
    EXPECT_EQ(l.control_width, c.width);
    EXPECT_EQ(l.control_height, c.height);
    ASSERT_EQ(l.count, c.count);
    EXPECT_EQ(l.positions[0], c.first);
    EXPECT_EQ(l.positions[l.count - 1], c.last);
    EXPECT_EQ(l.remaining, c.remaining);
    EXPECT_EQ(l.vario, c.vario);
    EXPECT_TRUE(IsSound(l));
    EXPECT_TRUE(IsDisjoint(l));
  }
}

TEST(InfoBoxLayout, ColumnsAndRows)
{
  /* 800 × 480, geometry 0: columns at both edges */
  const Layout l = Calculate(PixelRect{PixelSize{800, 480}}, 0, 100);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(l.positions[i], (PixelRect{0, int(120 * i), 140, int(120 * i + 120)}));
    EXPECT_EQ(l.positions[4 + i],
              (PixelRect{660, int(120 * i), 800, int(120 * i + 120)}));
  }

  /* geometry 6: boxes 6-8 below the vario */
  const Layout v = Calculate(PixelRect{PixelSize{800, 480}}, 6, 100);
  EXPECT_EQ(v.positions[5], (PixelRect{570, 400, 685, 480}));
  EXPECT_EQ(v.positions[6], (PixelRect{685, 240, 800, 320}));
  EXPECT_EQ(v.positions[8], (PixelRect{685, 400, 800, 480}));

  /* geometry 20: boxes 6-8 under the vario, 9-14 in the second column */
  const Layout g = Calculate(PixelRect{PixelSize{800, 480}}, 20, 100);
  EXPECT_EQ(g.positions[6], (PixelRect{692, 240, 800, 320}));
  EXPECT_EQ(g.positions[9], (PixelRect{88, 0, 176, 80}));

  /* an offset rectangle keeps its origin */
  const Layout o = Calculate(PixelRect{10, 20, 810, 500}, 0, 100);
  EXPECT_EQ(o.positions[0], (PixelRect{10, 20, 150, 140}));
  EXPECT_EQ(o.remaining, (PixelRect{150, 20, 670, 500}));
  EXPECT_EQ(o.rect, (PixelRect{10, 20, 810, 500}));
}

TEST(InfoBoxLayout, OrientationFromScreen)
{
  /* a tall InfoBox area on a landscape screen lays out in landscape */
  const Layout l = Calculate(PixelRect{PixelSize{400, 480}}, 0, 100, PixelSize{800, 480});
  EXPECT_TRUE(l.landscape);
  EXPECT_EQ(l.control_height, 120u);

  const Layout p = Calculate(PixelRect{PixelSize{400, 480}}, 0, 100, PixelSize{0, 0});
  EXPECT_FALSE(p.landscape);
}

TEST(InfoBoxLayout, EveryGeometryEverySize)
{
  const PixelSize sizes[] = {
    {800, 480}, {480, 800}, {240, 240}, {100, 50}, {50, 100}, {30, 20},
    {7, 3}, {1, 1}, {0, 0}, {1920, 1080},
  };

  for (unsigned g = 0; g < 32; ++g) {
    for (const auto &size : sizes) {
      for (unsigned s : {50u, 100u, 150u}) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height
                     << " g" << g << " s" << s);
        const Layout l = Calculate(PixelRect{size}, g, s);
        EXPECT_GT(l.count, 0u);
        EXPECT_LE(l.count, MAX_BOXES);
        EXPECT_EQ(l.count, GetBoxCount(l.geometry));
        EXPECT_TRUE(IsSound(l));
        /* where the boxes fit, nothing overlaps */
        if (size.width >= 240 && size.height >= 240) {
          EXPECT_TRUE(IsDisjoint(l));
        }
      }
    }
  }
}

TEST(InfoBoxLayout, TooSmallRectangles)
{
  /* a landscape layout forced onto a narrow area: the columns would
     cross, and the map rectangle would be inverted */
  const Layout l = Calculate(PixelRect{PixelSize{100, 500}}, 0, 100, PixelSize{800, 480});
  EXPECT_TRUE(l.landscape);
  EXPECT_TRUE(IsSound(l));
  EXPECT_EQ(l.remaining.GetWidth(), 0);

  /* an inverted rectangle counts as empty */
  const Layout inverted = Calculate(PixelRect{100, 100, 50, 40}, 6, 100);
  EXPECT_TRUE(IsSound(inverted));
  for (unsigned i = 0; i < inverted.count; ++i)
    EXPECT_TRUE(inverted.positions[i].IsEmpty()) << i;

  /* three 1.44-wide columns on a short, narrow area */
  const Layout g9 = Calculate(PixelRect{PixelSize{60, 400}}, 9, 100, PixelSize{800, 480});
  EXPECT_TRUE(IsSound(g9));
}

TEST(InfoBoxLayout, Borders)
{
  constexpr unsigned T = BORDER_TOP, R = BORDER_RIGHT, B = BORDER_BOTTOM,
    L = BORDER_LEFT;

  struct Case { unsigned geometry; bool landscape; unsigned box, flags; };
  const Case cases[] = {
    {0, true, 0, R|B}, {0, true, 3, R}, {0, true, 4, B|L}, {0, true, 7, L},
    {0, false, 2, R|B}, {0, false, 3, B}, {0, false, 4, T|R}, {0, false, 7, T},
    {6, true, 0, R|L}, {6, true, 5, T|R|L}, {6, true, 8, T},
    {20, true, 9, R}, {20, true, 14, T|R}, {20, true, 6, T|L},
    {7, false, 0, L}, {7, false, 4, T|L},
    {13, false, 7, T|R}, {18, false, 0, R|B},
    {9, false, 23, T}, {9, true, 16, L},
    /* not for this orientation, retired, or no geometry */
    {13, true, 0, 0}, {6, false, 0, 0}, {3, true, 0, 0}, {27, true, 0, 0},
    /* past the last box */
    {0, true, 8, 0},
  };

  for (const auto &c : cases)
    EXPECT_EQ(GetBorder(c.geometry, c.landscape, c.box), c.flags)
      << "g" << c.geometry << (c.landscape ? " landscape" : " portrait")
      << " box " << c.box;

  /* the outer-edge mask adds lines where a box touches that edge */
  Layout l = Calculate(PixelRect{PixelSize{800, 480}}, 0, 100);
  l.outer_border_mask = T | L;
  EXPECT_EQ(GetOuterBorder(l, l.positions[0]), T | L);
  EXPECT_EQ(GetOuterBorder(l, l.positions[1]), L);
  EXPECT_EQ(GetOuterBorder(l, l.positions[4]), T);
  EXPECT_EQ(GetOuterBorder(l, l.positions[5]), 0u);
  l.outer_border_mask = R | B;
  EXPECT_EQ(GetOuterBorder(l, l.positions[7]), R | B);
  EXPECT_EQ(GetOuterBorder(l, l.positions[3]), B);
}

TEST(InfoBoxLayout, SizeFormulas)
{
  EXPECT_EQ(LandscapeWidth(800, 120), 140u);
  /* limited to H and 7H/5 */
  EXPECT_EQ(LandscapeWidth(200, 120), 120u);
  EXPECT_EQ(LandscapeWidth(2000, 120), 168u);

  EXPECT_EQ(PortraitHeight(800, 120, 100), 85u);
  EXPECT_EQ(PortraitHeight(800, 120, 50), 85u);
  EXPECT_EQ(PortraitHeight(800, 120, 150), 108u);
  EXPECT_EQ(PortraitHeight(2000, 120, 150), 119u);
  EXPECT_EQ(PortraitHeight(2000, 120, 400), 120u);

  EXPECT_EQ(MapRetiredGeometry(16), 15u);
  EXPECT_EQ(MapRetiredGeometry(10), 8u);
  EXPECT_EQ(ResolveGeometry(12, false), 13u);
  EXPECT_EQ(ResolveGeometry(18, true), 12u);
  EXPECT_EQ(ResolveGeometry(20, false), 13u);
  EXPECT_EQ(ResolveGeometry(255, true), 0u);

  /* the list offers each of the 21 geometries once */
  unsigned seen = 0;
  for (const auto &c : geometry_choices) {
    EXPECT_EQ(seen & (1u << c.geometry), 0u);
    seen |= 1u << c.geometry;
  }
  EXPECT_EQ(seen, (1u << 27) - 1 - (1u << 3) - (1u << 4) - (1u << 5) -
            (1u << 10) - (1u << 16) - (1u << 17));
}
