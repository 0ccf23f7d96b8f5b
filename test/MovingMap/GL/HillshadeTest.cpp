/* The terrain drawn through the hillshade shader, as the map's terrain
   stage draws it: special cells, the height clamp, contours at sea
   level, the thickness limit and blending. */

#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "TerrainDisplay/RasterTestUtil.hpp"
#include "TerrainDisplay/RasterRenderer.hpp"
#include "TerrainDisplay/TerrainRamps.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

using namespace RasterTest;

namespace {

/* bands of 50 raster columns */
constexpr std::array<int, 10> kBands{
  100, 100, 100, 4096, 16383, 20000, -50, 0, -31000, 100,
};

int
Bands(unsigned x, unsigned)
{
  return kBands[(x / 50) % 10];
}

constexpr unsigned W = 400, H = 160;

/* about 1 pixel per raster column: the raster spans the screen */
WindowProjection
View()
{
  return MakeView(kCenter, 1 / 800., W, H);
}

double
RasterColumn(const WindowProjection &view, int x, int y)
{
  const GeoPoint g = view.ScreenToGeo(x, y);
  return (g.longitude.Degrees() - 5) / 5 * kWidth;
}

std::unique_ptr<RasterRenderer>
MakeShaderRenderer(const Terrain &t, const WindowProjection &view,
                   unsigned contours, double pen_scale)
{
  auto r = std::make_unique<RasterRenderer>();
  r->SetGPUAllowed(true);
  r->FixQuantisation(1);
  r->ColorTable(GetTerrainRamp(0));
  r->SetContourInterval(contours, pen_scale);
  EXPECT_TRUE(r->ScanMap(t.Map(), view));
  r->GenerateImage(false, 4, 65, 192, Angle::Degrees(-45));
  return r;
}

RGB
Plain(const RasterRenderer &r, int h)
{
  const unsigned column = h <= -30000 ? 255u
    : h < 1 ? 0u : std::min(unsigned(h) / 16, 254u);
  const uint8_t *p = r.GetTableEntry(0, column);
  return {p[0], p[1], p[2]};
}

/* the pixel x at which band @p b + 1 starts on row @p y */
int
BorderX(const WindowProjection &view, unsigned b, int y)
{
  for (int x = 1; x < int(W); ++x)
    if (RasterColumn(view, x, y) >= 50. * (b + 1))
      return x;
  return -1;
}

/* pixels near the border of bands b and b + 1 that show neither band */
unsigned
ContourPixels(const Surface &s, const RasterRenderer &r,
              const WindowProjection &view, unsigned b, int y)
{
  const int x0 = BorderX(view, b, y);
  if (x0 < 0)
    return 0;
  const RGB left = Plain(r, kBands[b]), right = Plain(r, kBands[b + 1]);
  unsigned n = 0;
  for (int x = std::max(x0 - 8, 0); x <= std::min(x0 + 8, int(W) - 1); ++x) {
    const RGB p = s(x, y);
    n += !p.Near(left, 6) && !p.Near(right, 6);
  }
  return n;
}

class MapRenderHillshade : public GLFixture {
protected:
  void SetUp() override {
    GLFixture::SetUp();
    if (!OpenGL::hillshade_shader.IsDefined())
      GTEST_SKIP() << "no hillshade shader";
  }
};

} // namespace

TEST_F(MapRenderHillshade, SpecialCellsClampAndSeaLevelContours)
{
  Terrain t(Bands);
  const auto view = View();
  const auto r = MakeShaderRenderer(t, view, 4096, 1);
  ASSERT_TRUE(r->IsGPUActive());

  Surface s({W, H});
  r->Draw(s.GetCanvas(), view, 1);
  EXPECT_NO_GL_ERROR();

  const int y = 80;
  struct Border {
    unsigned band;
    bool contour;
  };
  const Border borders[] = {
    {2, true},    // 100 | 4096: intervals 0 and 1
    {3, true},    // 4096 | 16383: 1 and 3
    {4, false},   // 16383 | 20000: 20000 counts as 16383
    {5, true},    // 20000 | −50
    {6, false},   // −50 | 0: both at or below sea level
    {7, false},   // 0 | no data: a special cell counts as 0
  };
  for (const auto &b : borders) {
    SCOPED_TRACE(b.band);
    const unsigned n = ContourPixels(s, *r, view, b.band, y);
    if (b.contour)
      EXPECT_GT(n, 0u);
    else
      EXPECT_EQ(n, 0u);
  }

  /* the middle of the no-data band: ramp column 255 (water), unshaded */
  const int x_water = (BorderX(view, 7, y) + BorderX(view, 8, y)) / 2;
  EXPECT_TRUE(s(x_water, y).Near(Plain(*r, -31000), 3)) << s(x_water, y);
  EXPECT_TRUE(s(x_water, y).Near({85, 160, 255}, 3));
}

TEST_F(MapRenderHillshade, ContourThicknessLimit)
{
  Terrain t(Bands);
  const auto view = View();
  const int y = 80;

  auto width_at = [&](double pen_scale, unsigned expected_thickness) {
    const auto r = MakeShaderRenderer(t, view, 4096, pen_scale);
    EXPECT_EQ(r->GetContourThickness(), expected_thickness);
    Surface s({W, H});
    r->Draw(s.GetCanvas(), view, 1);
    return ContourPixels(s, *r, view, 3, y);
  };

  const unsigned w3 = width_at(4, 3);
  const unsigned w7 = width_at(9.4, 7);
  const unsigned w9 = width_at(12, 9);
  EXPECT_GT(w7, w3);
  /* 9 is drawn as 7 */
  EXPECT_EQ(w9, w7);
}

TEST_F(MapRenderHillshade, AlphaBlends)
{
  Terrain t(Bands);
  const auto view = View();
  const auto r = MakeShaderRenderer(t, view, 0, 1);
  const int y = 80;
  const int x = (BorderX(view, 3, y) + BorderX(view, 4, y)) / 2;
  const RGB c = Plain(*r, 16383);

  for (const float alpha : {1.f, 0.5f}) {
    SCOPED_TRACE(alpha);
    Surface s({W, H});
    r->Draw(s.GetCanvas(), view, alpha);
    EXPECT_NO_GL_ERROR();
    const RGB expected = alpha < 1
      ? RGB{uint8_t((c.r + 255) / 2), uint8_t((c.g + 255) / 2),
            uint8_t((c.b + 255) / 2)}
      : c;
    EXPECT_TRUE(s(x, y).Near(expected, 3)) << s(x, y) << " expected " << expected;
  }
}
