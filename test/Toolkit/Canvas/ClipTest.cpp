#include "Toolkit/Canvas/Clip.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"

#include <gtest/gtest.h>

using namespace CanvasClip;

TEST(ClipTest, BoxesStayInside16Bits)
{
  const Box box = GetClipBox({800, 480});
  EXPECT_EQ(box.min_x, -kMargin);
  EXPECT_EQ(box.max_x, 800 + kMargin);
  EXPECT_EQ(box.max_y, 480 + kMargin);

  const Box big = GetClipBox({60000, 100});
  EXPECT_EQ(big.max_x, kLimit);

  const Box visible = GetVisibleClipBox({100000, -5}, {800, 480});
  EXPECT_EQ(visible.min_x, -kLimit);
  EXPECT_EQ(visible.min_y, 5 - kMargin);
}

TEST(ClipTest, Segments)
{
  const Box box = GetClipBox({800, 480});

  PixelPoint a{-100000, 10}, b{100000, 10};
  ASSERT_TRUE(ClipSegment(a, b, box));
  EXPECT_EQ(a, PixelPoint(box.min_x, 10));
  EXPECT_EQ(b, PixelPoint(box.max_x, 10));

  /* the visible part keeps its slope */
  a = {-40000, 10};
  b = {100, 100};
  ASSERT_TRUE(ClipSegment(a, b, box));
  EXPECT_EQ(a.x, box.min_x);
  EXPECT_EQ(a.y, 10 + (90 * (40000 - kMargin) + 20050) / 40100);
  EXPECT_EQ(b, PixelPoint(100, 100));

  /* inside: untouched */
  a = {1, 2};
  b = {300, 400};
  ASSERT_TRUE(ClipSegment(a, b, box));
  EXPECT_EQ(a, PixelPoint(1, 2));
  EXPECT_EQ(b, PixelPoint(300, 400));

  /* wholly outside */
  a = {-100000, -100000};
  b = {100000, -90000};
  EXPECT_FALSE(ClipSegment(a, b, box));
}

TEST(ClipTest, Polygons)
{
  const Box box = GetClipBox({800, 480});
  std::vector<PixelPoint> out;

  /* a polygon around the whole box becomes the box */
  const PixelPoint around[] = {{-100000, -100000}, {100000, -100000},
                               {100000, 100000}, {-100000, 100000}};
  ClipPolygon(around, 4, box, out);
  ASSERT_EQ(out.size(), 4u);
  for (const PixelPoint &p : out) {
    EXPECT_TRUE(p.x == box.min_x || p.x == box.max_x);
    EXPECT_TRUE(p.y == box.min_y || p.y == box.max_y);
  }

  /* points inside stay exact, new ones lie on the box */
  const PixelPoint triangle[] = {{10, 20}, {100000, 20}, {10, 300}};
  ClipPolygon(triangle, 3, box, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_NE(std::find(out.begin(), out.end(), PixelPoint(10, 20)), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), PixelPoint(10, 300)), out.end());
  for (const PixelPoint &p : out)
    EXPECT_TRUE(box.Contains(p));

  /* wholly outside */
  const PixelPoint far[] = {{50000, 50000}, {60000, 50000}, {60000, 60000}};
  ClipPolygon(far, 3, box, out);
  EXPECT_TRUE(out.empty());
}

TEST(ClipTest, PolylinePieces)
{
  const Box box = GetClipBox({800, 480});
  std::vector<BulkPixelPoint> out;
  std::vector<unsigned> lengths;

  /* in, out beyond the 16-bit range, in again */
  const PixelPoint line[] = {{10, 10}, {20, 10}, {200000, 10}, {30, 20},
                             {40, 20}};
  ClipPolyline(line, 5, box, out, lengths);
  ASSERT_EQ(lengths, (std::vector<unsigned>{3, 3}));
  EXPECT_EQ(out[0], BulkPixelPoint(10, 10));
  EXPECT_EQ(out[1], BulkPixelPoint(20, 10));
  EXPECT_EQ(out[2].x, box.max_x);
  EXPECT_EQ(out[3].x, box.max_x);
  EXPECT_EQ(out[4], BulkPixelPoint(30, 20));
  EXPECT_EQ(out[5], BulkPixelPoint(40, 20));
}

TEST(ClipTest, TextureAllocationAndCoordinates)
{
  EXPECT_EQ(GetTextureAllocationSize({100, 30}, false), PixelSize(128, 32));
  EXPECT_EQ(GetTextureAllocationSize({128, 1}, false), PixelSize(128, 1));
  EXPECT_EQ(GetTextureAllocationSize({0, 0}, false), PixelSize(1, 1));
  EXPECT_EQ(GetTextureAllocationSize({100, 30}, true), PixelSize(100, 30));

  const PixelRect whole{0, 0, 100, 30};
  const auto t = GetTextureCoordinates(whole, {128, 32}, false);
  EXPECT_FLOAT_EQ(t[0], 0);
  EXPECT_FLOAT_EQ(t[1], 0);
  EXPECT_FLOAT_EQ(t[6], 100.f / 128);
  EXPECT_FLOAT_EQ(t[7], 30.f / 32);

  /* flipped: the top edge samples the source bottom */
  const auto f = GetTextureCoordinates(whole, {128, 32}, true);
  EXPECT_FLOAT_EQ(f[1], 30.f / 32);
  EXPECT_FLOAT_EQ(f[7], 0);

  /* a destination far beyond the 16-bit range is cut, and the texture
     coordinates follow */
  std::array<BulkPixelPoint, 4> vertices;
  std::array<GLfloat, 8> clipped;
  const Box box = GetClipBox({800, 480});
  const auto unit = GetTextureCoordinates({0, 0, 1, 1}, {1, 1}, false);
  ASSERT_TRUE(ClipTexturedQuad({-100000, 0, 100000, 480}, unit, box,
                               vertices, clipped));
  EXPECT_EQ(vertices[0], BulkPixelPoint(int16_t(box.min_x), 0));
  EXPECT_EQ(vertices[3], BulkPixelPoint(int16_t(box.max_x), 480));
  EXPECT_FLOAT_EQ(clipped[0], float((box.min_x + 100000) / 200000.));
  EXPECT_FLOAT_EQ(clipped[2], float((box.max_x + 100000) / 200000.));
  EXPECT_FLOAT_EQ(clipped[7], 1);

  EXPECT_FALSE(ClipTexturedQuad({50000, 0, 60000, 10}, unit, box,
                                vertices, clipped));
}
