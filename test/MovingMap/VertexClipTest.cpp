#include "MovingMap/VertexClip.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace MapVertexClip;

TEST(MapRender, SaturateShort)
{
  struct Case {
    int64_t in;
    int16_t out;
  };
  const Case cases[] = {
    {0, 0}, {32767, 32767}, {32768, 32767}, {-32767, -32767},
    {-32768, -32767}, {1800000, 32767}, {-1800000, -32767},
    {int64_t(1) << 40, 32767},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SaturateShort(c.in), c.out) << c.in;

  /* wrapping would turn 65536 + 100 into 100: saturation keeps the side */
  EXPECT_EQ(Saturate(PixelPoint{65636, -65636}).x, 32767);
  EXPECT_EQ(Saturate(PixelPoint{65636, -65636}).y, -32767);
}

TEST(MapRender, ClipPolygonFarOffScreen)
{
  const auto box = GetBox({800, 480});

  /* a triangle with corners far beyond the 16-bit range that covers
     the screen: the stored outline must still contain the screen */
  const PixelPoint triangle[] = {
    {-2000000, -2000000}, {2000000, -2000000}, {0, 3000000},
  };
  std::vector<BulkPixelPoint> out;
  ClipPolygonToShort(triangle, 3, box, out);
  ASSERT_GE(out.size(), 3u);
  int min_x = 32767, max_x = -32767, min_y = 32767, max_y = -32767;
  for (const auto &p : out) {
    min_x = std::min<int>(min_x, p.x);
    max_x = std::max<int>(max_x, p.x);
    min_y = std::min<int>(min_y, p.y);
    max_y = std::max<int>(max_y, p.y);
  }
  EXPECT_LE(min_x, 0);
  EXPECT_GE(max_x, 800);
  EXPECT_LE(min_y, 0);
  EXPECT_GE(max_y, 480);

  /* wholly outside: nothing */
  const PixelPoint away[] = {{100000, 0}, {100100, 0}, {100050, 100}};
  ClipPolygonToShort(away, 3, box, out);
  EXPECT_TRUE(out.empty());

  std::vector<unsigned> lengths;
  const PixelPoint line[] = {{-1000000, 240}, {1000000, 240}};
  ClipPolylineToShort(line, 2, box, out, lengths);
  ASSERT_EQ(lengths.size(), 1u);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_LE(out[0].x, 0);
  EXPECT_GE(out[1].x, 800);
  EXPECT_EQ(out[0].y, 240);
}

namespace {

/* the texture coordinate a triangle list puts at screen point (x, y),
   by barycentric interpolation; false when no triangle covers it */
bool
SampleAt(const std::vector<TexturedVertex> &tris, double x, double y,
         double &u, double &v)
{
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    const auto &a = tris[i], &b = tris[i + 1], &c = tris[i + 2];
    const double d = (b.position.y - c.position.y) * (a.position.x - c.position.x) +
      (c.position.x - b.position.x) * (a.position.y - c.position.y);
    if (d == 0)
      continue;
    const double l1 = ((b.position.y - c.position.y) * (x - c.position.x) +
                       (c.position.x - b.position.x) * (y - c.position.y)) / d;
    const double l2 = ((c.position.y - a.position.y) * (x - c.position.x) +
                       (a.position.x - c.position.x) * (y - c.position.y)) / d;
    const double l3 = 1 - l1 - l2;
    if (l1 >= -1e-9 && l2 >= -1e-9 && l3 >= -1e-9) {
      u = l1 * a.u + l2 * b.u + l3 * c.u;
      v = l1 * a.v + l2 * b.v + l3 * c.v;
      return true;
    }
  }
  return false;
}

} // namespace

TEST(MapRender, ClipTexturedQuadKeepsTextureMapping)
{
  const auto box = GetBox({800, 480});

  struct Case {
    const char *name;
    std::array<TexturedPoint, 4> strip;
  };
  /* a raster 1.8 million pixels wide around the screen, axis-aligned
     and rotated by 30°; and one that fits the 16-bit range */
  const double R = 1.8e6;
  const double c30 = std::cos(0.5235987755982988), s30 = std::sin(0.5235987755982988);
  auto rot = [&](double x, double y, float u, float v) {
    return TexturedPoint{400 + c30 * x - s30 * y, 240 + s30 * x + c30 * y, u, v};
  };
  const Case cases[] = {
    {"axis", {{{400 - R, 240 - R, 0, 0}, {400 + R, 240 - R, 1, 0},
               {400 - R, 240 + R, 0, 1}, {400 + R, 240 + R, 1, 1}}}},
    {"rotated", {{rot(-R, -R, 0, 0), rot(R, -R, 1, 0),
                  rot(-R, R, 0, 1), rot(R, R, 1, 1)}}},
    {"small", {{{100, 50, 0, 0}, {700, 50, 0.5f, 0},
                {100, 450, 0, 0.25f}, {700, 450, 0.5f, 0.25f}}}},
  };

  std::vector<TexturedVertex> out;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ClipTexturedQuad(c.strip, box, out);
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.size() % 3, 0u);
    for (const auto &p : out) {
      EXPECT_GE(p.position.x, box.min_x);
      EXPECT_LE(p.position.x, box.max_x);
    }

    /* probe pixels: the texture coordinate after clipping is that of
       the full quad at the same place */
    const std::array<TexturedPoint, 4> &s = c.strip;
    for (const auto probe : {PixelPoint{400, 240}, PixelPoint{150, 100},
                             PixelPoint{650, 400}}) {
      /* the full quad's mapping from its first triangle's frame */
      const double ex = s[1].x - s[0].x, ey = s[1].y - s[0].y;
      const double fx = s[2].x - s[0].x, fy = s[2].y - s[0].y;
      const double det = ex * fy - ey * fx;
      const double px = probe.x - s[0].x, py = probe.y - s[0].y;
      const double a = (px * fy - py * fx) / det, b = (ex * py - ey * px) / det;
      const double want_u = s[0].u + a * (s[1].u - s[0].u);
      const double want_v = s[0].v + b * (s[2].v - s[0].v);

      double u, v;
      ASSERT_TRUE(SampleAt(out, probe.x, probe.y, u, v));
      /* within a pixel's worth of texture (1 / the quad's size) */
      const double tol = 2.0 / std::hypot(ex, ey) + 1e-6;
      EXPECT_NEAR(u, want_u, tol);
      EXPECT_NEAR(v, want_v, tol);
    }
  }

  /* a quad entirely off the screen gives nothing; NaN corners too */
  ClipTexturedQuad({{{1e6, 0, 0, 0}, {1e6 + 10, 0, 1, 0},
                     {1e6, 10, 0, 1}, {1e6 + 10, 10, 1, 1}}}, box, out);
  EXPECT_TRUE(out.empty());
  ClipTexturedQuad({{{NAN, 0, 0, 0}, {10, 0, 1, 0},
                     {0, 10, 0, 1}, {10, 10, 1, 1}}}, box, out);
  EXPECT_TRUE(out.empty());
}
