#include "RasterTestUtil.hpp"
#include "TerrainDisplay/TerrainRamps.hpp"
#include "TerrainDisplay/TerrainRenderer.hpp"
#include "Toolkit/Window/EventLoop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace RasterTest;

namespace {

void
WaitUntilIdle()
{
  while (!IsUserIdle(800))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

/* Contour spacing by mode and zoom. */
TEST(TerrainRenderer, ContourInterval)
{
  struct Case {
    TerrainContours mode;
    double pen_scale, pixels_per_metre;
    unsigned q, expected;
  };
  static constexpr Case cases[] = {
    {TerrainContours::OFF, 1, 0.01, 1, 0},
    /* fixed modes ignore the zoom */
    {TerrainContours::FIXED_64, 1, 0.01, 1, 64},
    {TerrainContours::FIXED_64, 1, 1e-6, 8, 64},
    {TerrainContours::FIXED_64, 3, 10, 1, 64},
    {TerrainContours::FIXED_128, 1, 0.01, 1, 128},
    {TerrainContours::FIXED_256, 1, 0.01, 1, 256},
    /* 100 m per pixel: x = 100 */
    {TerrainContours::MOUNTAINS, 1, 0.01, 1, 256},   /* 150 */
    {TerrainContours::HIGHLANDS, 1, 0.01, 1, 128},   /* 75 */
    {TerrainContours::LOWLANDS, 1, 0.01, 1, 64},     /* 50 */
    {TerrainContours::SUPERFINE, 1, 0.01, 1, 64},    /* 50 */
    /* 1 km per pixel: 1500 */
    {TerrainContours::MOUNTAINS, 1, 0.001, 1, 2048},
    /* quantisation 4 and more stretches x by q / 2 */
    {TerrainContours::LOWLANDS, 1, 0.01, 3, 64},
    {TerrainContours::LOWLANDS, 1, 0.01, 4, 128},
    /* pen scale 2 doubles x */
    {TerrainContours::HIGHLANDS, 2, 0.01, 1, 256},
    /* far out: at most 2^15 */
    {TerrainContours::MOUNTAINS, 1, 1e-9, 1, 32768},
    {TerrainContours::SUPERFINE, 1, 100, 1, 8},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TerrainRenderer::CalcContourInterval(c.mode, c.pen_scale,
                                                   c.pixels_per_metre, c.q),
              c.expected) << unsigned(c.mode) << " at " << c.pixels_per_metre;
}

/* What makes Generate() build a new image, and what does not. */
TEST(TerrainRenderer, Generate)
{
  Terrain t([](unsigned x, unsigned y) { return int(x * 5 + y * 3); });
  TerrainRenderer renderer(t.terrain);
  renderer.GetRasterRenderer().SetGPUAllowed(false);
  TerrainRendererSettings settings;
  settings.SetDefaults();
  settings.contours = 7;
  renderer.SetSettings(settings);

  WaitUntilIdle();
  const auto view = MakeView(kCenter, 1 / 1000.);
  ASSERT_TRUE(renderer.Generate(view, Angle::Degrees(-45)));
  EXPECT_TRUE(renderer.WasRegenerated());
  EXPECT_EQ(renderer.GetContourInterval(), 64u);
  EXPECT_EQ(renderer.GetRasterRenderer().GetContourInterval(), 64u);
  EXPECT_TRUE(renderer.GetRasterRenderer().IsShading());
  EXPECT_EQ(renderer.GetRasterRenderer().GetQuantisation(), 1u);

  /* nothing changed */
  ASSERT_TRUE(renderer.Generate(view, Angle::Degrees(-45)));
  EXPECT_FALSE(renderer.WasRegenerated());

  /* the light turns by less than 10°: kept; by more: a new image */
  ASSERT_TRUE(renderer.Generate(view, Angle::Degrees(-40)));
  EXPECT_FALSE(renderer.WasRegenerated());
  ASSERT_TRUE(renderer.Generate(view, Angle::Degrees(-30)));
  EXPECT_TRUE(renderer.WasRegenerated());

  /* a small pan while the user rests: the matrix still covers the view */
  const auto panned = MakeView(GeoPoint::FromDegrees(7.52, 46.01), 1 / 1000.);
  ASSERT_TRUE(renderer.Generate(panned, Angle::Degrees(-30)));
  EXPECT_FALSE(renderer.WasRegenerated());

  /* the same pan while the user acts: scrolled and coloured again */
  ResetUserIdle();
  const auto panned2 = MakeView(GeoPoint::FromDegrees(7.54, 46.01), 1 / 1000.);
  ASSERT_TRUE(renderer.Generate(panned2, Angle::Degrees(-30)));
  EXPECT_TRUE(renderer.WasRegenerated());
  EXPECT_LT(renderer.GetRasterRenderer().GetScannedCells(),
            renderer.GetRasterRenderer().GetMatrix().GetWidth() *
            renderer.GetRasterRenderer().GetMatrix().GetHeight() / 2);

  /* another ramp */
  WaitUntilIdle();
  settings.ramp = 9;
  renderer.SetSettings(settings);
  ASSERT_TRUE(renderer.Generate(panned2, Angle::Degrees(-30)));
  EXPECT_TRUE(renderer.WasRegenerated());
  const uint8_t *entry = renderer.GetRasterRenderer().GetTableEntry(0, 0);
  EXPECT_EQ(entry[0], 0);
  EXPECT_EQ(entry[1], 128);
  EXPECT_EQ(entry[2], 0);

  /* shading off in the settings */
  settings.slope_shading = 0;
  renderer.SetSettings(settings);
  ASSERT_TRUE(renderer.Generate(panned2, Angle::Degrees(-30)));
  EXPECT_FALSE(renderer.GetRasterRenderer().IsShading());

  /* beside the raster: nothing to draw */
  EXPECT_FALSE(renderer.Generate(MakeView(GeoPoint::FromDegrees(30, 10), 1 / 1000.),
                                 Angle::Degrees(-30)));
}

/* Off the UI thread the state comes with the call: the quantisation and
   the contour spacing follow it, not the clock or the display. */
TEST(TerrainRenderer, GenerateFollowsTheGivenState)
{
  Terrain t([](unsigned x, unsigned y) { return int(x * 5 + y * 3); });
  TerrainRenderer renderer(t.terrain);
  renderer.GetRasterRenderer().SetGPUAllowed(false);
  TerrainRendererSettings settings;
  settings.SetDefaults();
  settings.contours = unsigned(TerrainContours::HIGHLANDS);
  renderer.SetSettings(settings);

  /* the clock says the user acts; the states say what they say */
  ResetUserIdle();
  const auto view = MakeView(kCenter, 1 / 1000.);

  struct Case {
    TerrainFrameState state;
    unsigned quantisation, contour_interval;
  };
  const Case cases[] = {
    /* idle: full detail; 1000 m a pixel × 0.75 gives 1024 m */
    {{true, true, false, true, 2, 1}, 1, 1024},
    /* busy on a slow CPU: twice the layout scale, and the spacing
       widened by the pen scale and q / 2 */
    {{false, false, false, true, 2, 2}, 4, 4096},
    /* busy on a fast CPU: full detail */
    {{false, false, false, false, 2, 1}, 1, 1024},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.quantisation);
    ASSERT_TRUE(renderer.Generate(view, Angle::Degrees(-45), c.state));
    EXPECT_EQ(renderer.GetRasterRenderer().GetQuantisation(), c.quantisation);
    EXPECT_EQ(renderer.GetContourInterval(), c.contour_interval);
  }
}
