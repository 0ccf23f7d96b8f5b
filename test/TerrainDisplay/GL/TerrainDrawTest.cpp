#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "TerrainDisplay/RasterTestUtil.hpp"
#include "TerrainDisplay/Topography/TopographyTestUtil.hpp"
#include "TerrainDisplay/RasterRenderer.hpp"
#include "TerrainDisplay/TerrainRamps.hpp"
#include "TerrainDisplay/TerrainRenderer.hpp"
#include "TerrainDisplay/TerrainPreviewWindow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace RasterTest;

namespace {

RGB
TableColor(const RasterRenderer &r, int s, unsigned column)
{
  const uint8_t *p = r.GetTableEntry(s, column);
  return {p[0], p[1], p[2]};
}

unsigned
ColumnOf(int h)
{
  return h <= -30000 ? 255u : h < 1 ? 0u : std::min(unsigned(h) / 16, 254u);
}

/* bands of 50 raster columns */
int
Bands(unsigned x, unsigned)
{
  static constexpr int heights[] = {
    4100, 0, -50, -31000, 1000, 250, 2500, 600, 3000, 1800,
  };
  return heights[(x / 50) % 10];
}

/* the raster column under a screen pixel */
double
RasterColumn(const WindowProjection &view, int x, int y)
{
  const GeoPoint g = view.ScreenToGeo(x, y);
  return (g.longitude.Degrees() - 5) / 5 * kWidth;
}

std::unique_ptr<RasterRenderer>
MakeRenderer(const Terrain &t, const WindowProjection &view, bool gpu,
             bool shading, unsigned contours)
{
  auto r = std::make_unique<RasterRenderer>();
  r->SetGPUAllowed(gpu);
  r->FixQuantisation(1);
  r->ColorTable(GetTerrainRamp(0));
  r->SetContourInterval(contours, 1);
  EXPECT_TRUE(r->ScanMap(t.Map(), view));
  r->GenerateImage(shading, 4, 65, 192, Angle::Degrees(-45));
  return r;
}

} // namespace

/* The CPU path shows the table colour of the known height at sample
   pixels; alpha 0.5 blends half over the background. */
TEST_F(GLFixture, RasterRendererDrawsCPUImage)
{
  Terrain t(Bands);
  /* 3 km per pixel: a raster column is about 0.26 pixels */
  const auto view = MakeView(kCenter, 1 / 3000., 240, 160);
  const auto r = MakeRenderer(t, view, false, false, 0);
  ASSERT_FALSE(r->IsGPUActive());

  for (float alpha : {1.f, 0.5f}) {
    SCOPED_TRACE(alpha);
    Surface s({240, 160});
    r->Draw(s.GetCanvas(), view, alpha);
    EXPECT_NO_GL_ERROR();

    unsigned checked = 0;
    for (int x = 2; x < 238; x += 3) {
      const double column = RasterColumn(view, x, 80);
      const double in_band = std::fmod(column, 50);
      if (column < 0 || column >= kWidth || in_band < 8 || in_band > 42)
        continue;

      RGB expected = TableColor(*r, 0, ColumnOf(Bands(unsigned(column), 0)));
      if (alpha < 1)
        expected = {(expected.r + 255) / 2, (expected.g + 255) / 2,
                    (expected.b + 255) / 2};
      /* the raster spans about 74 pixels of height */
      for (int y : {50, 80, 110}) {
        EXPECT_TRUE(s(x, y).Near(expected, 3))
          << x << "," << y << ": " << s(x, y) << " expected " << expected;
        ++checked;
      }
    }
    EXPECT_GT(checked, 60u);
  }

  /* water is drawn in its own colour */
  Surface s({240, 160});
  r->Draw(s.GetCanvas(), view, 1);
  bool water = false;
  for (int x = 0; x < 240; ++x)
    water = water || s(x, 80).Near({85, 160, 255}, 2);
  EXPECT_TRUE(water);
}

/* The shader draws what the CPU computes, within a tolerance; without
   the shader the CPU path draws. */
TEST_F(GLFixture, RasterRendererShaderMatchesCPU)
{
  Terrain t([](unsigned x, unsigned y) {
    /* hills of up to 2 km */
    return int(1000 + 900 * std::sin(x * 0.05) * std::cos(y * 0.07));
  });
  const auto view = MakeView(kCenter, 1 / 1500., 240, 160);

  if (!OpenGL::hillshade_shader.IsDefined()) {
    const TopographyTest::LogCapture log;
    CompileShaderPrograms();
    EXPECT_TRUE(log.Contains("OpenGL: hillshade shader failed (")) << log.Get();
    const auto r = MakeRenderer(t, view, true, true, 128);
    EXPECT_FALSE(r->IsGPUActive());
    return;
  }

  for (const unsigned contours : {0u, 128u}) {
    SCOPED_TRACE(contours);
    const auto gpu = MakeRenderer(t, view, true, true, contours);
    const auto cpu = MakeRenderer(t, view, false, true, contours);
    ASSERT_TRUE(gpu->IsGPUActive());
    ASSERT_FALSE(cpu->IsGPUActive());
    ASSERT_GT(gpu->GetSlopeDistance(), 0u);

    Surface a({240, 160});
    gpu->Draw(a.GetCanvas(), view, 1);
    EXPECT_NO_GL_ERROR();
    std::vector<RGB> shaded;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x)
        shaded.push_back(a(x, y));

    Surface b({240, 160});
    cpu->Draw(b.GetCanvas(), view, 1);
    unsigned near = 0, total = 0, lit = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x) {
        const RGB p = shaded[std::size_t(y) * 240 + x];
        near += p.Near(b(x, y), 6);
        lit += !p.Near(kWhite, 0);
        ++total;
      }
    EXPECT_EQ(lit, total);
    EXPECT_GE(near * 100, total * 95) << near << " of " << total;
  }

  /* without the shader this renderer stays on the CPU */
  const GLuint id = OpenGL::hillshade_shader.id;
  OpenGL::hillshade_shader.id = 0;
  const auto fallback = MakeRenderer(t, view, true, true, 0);
  OpenGL::hillshade_shader.id = id;
  EXPECT_FALSE(fallback->IsGPUActive());
  EXPECT_FALSE(fallback->GetImage().empty());
}

/* One-column views and 20 km cells draw without shading or a crash. */
TEST_F(GLFixture, RasterRendererDegenerateViews)
{
  Terrain t([](unsigned x, unsigned y) { return int(x * 5 + y); });
  for (const auto &view : {MakeView(kCenter, 1 / 700., 1, 160),
                           MakeView(kCenter, 1 / 20000., 40, 30)}) {
    for (bool gpu : {false, true}) {
      const auto r = MakeRenderer(t, view, gpu, true, 64);
      EXPECT_FALSE(r->IsShading());
      Surface s({240, 160});
      r->Draw(s.GetCanvas(), view, 1);
      EXPECT_NO_GL_ERROR();
    }
  }
}

/* The terrain renderer draws the map's view in the preview window;
   without a view the window shows its background. */
TEST_F(GLFixture, TerrainPreviewDraws)
{
  Terrain t([](unsigned x, unsigned) { return int(x * 6); });
  TerrainRenderer renderer(t.terrain);
  TerrainRendererSettings settings;
  settings.SetDefaults();
  settings.slope_shading = 0;
  renderer.SetSettings(settings);

  WindowProjection map = MakeView(kCenter, 1 / 2000., 400, 300);
  const WindowProjection *current = &map;
  TerrainPreviewWindow preview(renderer, [&] { return current; },
                               [] { return std::optional<Angle>{}; });

  Surface s({120, 90});
  preview.OnPaint(s.GetCanvas());
  EXPECT_NO_GL_ERROR();
  /* rising eastwards: the ramp's colours left and right differ */
  EXPECT_FALSE(s(5, 45).Near(kWhite, 0));
  EXPECT_FALSE(s(5, 45).Near(s(114, 45), 4));

  /* a settings change reaches the drawing, on the shader too */
  EXPECT_FALSE(renderer.GetRasterRenderer().IsShading());
  settings.slope_shading = 3;
  renderer.SetSettings(settings);
  Surface shaded({120, 90});
  preview.OnPaint(shaded.GetCanvas());
  EXPECT_TRUE(renderer.GetRasterRenderer().IsShading());
  EXPECT_EQ(renderer.GetRasterRenderer().IsGPUActive(),
            OpenGL::hillshade_shader.IsDefined());

  /* the preview's view is the map's, centred in the window */
  const auto p = TerrainPreviewWindow::CenterProjection(map, {120, 90});
  EXPECT_NEAR(p.GetGeoScreenCenter().longitude.Degrees(), 7.5, 1e-6);
  EXPECT_EQ(p.GetScale(), map.GetScale());

  current = nullptr;
  Surface empty({120, 90});
  empty.GetCanvas().Clear(kRed.r == 255 ? Color(255, 0, 0) : COLOR_WHITE);
  preview.OnPaint(empty.GetCanvas());
  EXPECT_TRUE(empty(60, 45).Near(kWhite, 0));

  EXPECT_EQ(TerrainPreviewWindow::LightAzimuth(2, Angle::Degrees(100)),
            Angle::Degrees(100));
  EXPECT_EQ(TerrainPreviewWindow::LightAzimuth(2, std::nullopt),
            Angle::Degrees(-45));
  EXPECT_EQ(TerrainPreviewWindow::LightAzimuth(3, Angle::Degrees(100)),
            Angle::Degrees(-45));
}
