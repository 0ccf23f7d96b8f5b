#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "TerrainDisplay/RasterTestUtil.hpp"
#include "TerrainDisplay/TerrainRamps.hpp"
#include "TerrainDisplay/TerrainRenderer.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

/* the real map file: SRTM heights of the Cascades, every tile loaded */
struct RealTerrain {
  RasterTerrain terrain{ZipArchive(RasterTest::kMapFile.c_str())};

  RealTerrain() {
    NullOperationEnvironment env;
    LoadTerrainOverview(terrain.GetArchive(), RasterTerrain::ENTRY_NAME,
                        nullptr, terrain.GetMap().GetTileCache(), true, env);
    terrain.GetMap().UpdateProjection();
  }
};

std::vector<RGB>
Pixels(const Surface &s, unsigned w, unsigned h)
{
  std::vector<RGB> v;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      v.push_back(s(int(x), int(y)));
  return v;
}

} // namespace

/* A map file's terrain drawn through the terrain renderer: plain ramp
   colours of the decoded heights, shading that changes them, 64 m
   contour lines, and the shader agreeing with the CPU. */
TEST_F(GLFixture, TerrainRendererRealMapFile)
{
  RealTerrain t;
  ASSERT_TRUE(t.terrain.IsDefined());
  const RasterHeightMap &map = t.terrain.GetMap();
  const GeoPoint center = map.GetBounds().GetCenter();

  /* the raster's width fills two thirds of the screen */
  constexpr unsigned W = 240, H = 160;
  const double width_m = map.GetBounds().GetWidth().Radians() * 6371000 *
    center.latitude.cos();
  const auto view = RasterTest::MakeView(center, W * 0.66 / width_m, W, H);

  auto draw = [&](unsigned shading, unsigned contours, bool gpu) {
    TerrainRenderer renderer(t.terrain);
    renderer.GetRasterRenderer().SetGPUAllowed(gpu);
    TerrainRendererSettings settings;
    settings.SetDefaults();
    settings.ramp = 1;
    settings.slope_shading = uint8_t(shading);
    settings.contours = uint8_t(contours);
    renderer.SetSettings(settings);
    EXPECT_TRUE(renderer.Generate(view, Angle::Degrees(-45)));
    EXPECT_EQ(renderer.GetRasterRenderer().IsGPUActive(),
              gpu && OpenGL::hillshade_shader.IsDefined());
    Surface s({W, H});
    renderer.Draw(s.GetCanvas(), view);
    EXPECT_NO_GL_ERROR();
    return Pixels(s, W, H);
  };

  RasterRenderer table;
  table.ColorTable(GetTerrainRamp(1));

  /* plain: the ramp colour of the height under each pixel */
  const auto plain = draw(0, 0, false);
  unsigned inside = 0, matching = 0;
  for (unsigned y = 2; y < H - 2; ++y)
    for (unsigned x = 2; x < W - 2; ++x) {
      const GeoPoint g = view.ScreenToGeo(int(x), int(y));
      if (!map.GetBounds().IsInside(g))
        continue;
      /* the matrix cells need not sit on the pixels: the heights
         within a pixel around count */
      bool match = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const GeoPoint n = view.ScreenToGeo(int(x) + dx, int(y) + dy);
          const int h = map.GetInterpolatedHeight(n).GetValue();
          const unsigned column = h <= -30000 ? 255u : h < 1 ? 0u : std::min(unsigned(h) / 16, 254u);
          const uint8_t *e = table.GetTableEntry(0, column);
          match = match || plain[y * W + x].Near({e[0], e[1], e[2]}, 3);
        }
      ++inside;
      matching += match;
    }
  EXPECT_GT(inside, W * H / 3);
  EXPECT_GE(matching * 100, inside * 98) << matching << " of " << inside;

  /* mountains: shading changes most pixels */
  const auto shaded = draw(1, 0, false);
  unsigned changed = 0;
  for (std::size_t i = 0; i < plain.size(); ++i)
    changed += !shaded[i].Near(plain[i], 2);
  EXPECT_GT(changed, inside / 3);

  /* contours every 64 m */
  const auto contoured = draw(0, 7, false);
  unsigned lines = 0;
  for (std::size_t i = 0; i < plain.size(); ++i)
    lines += !contoured[i].Near(plain[i], 2);
  EXPECT_GT(lines, inside / 50);
  EXPECT_LT(lines, inside);

  /* the shader draws the same, within a tolerance */
  if (OpenGL::hillshade_shader.IsDefined()) {
    const auto cpu = draw(1, 7, false);
    const auto gpu = draw(1, 7, true);
    unsigned near = 0;
    for (std::size_t i = 0; i < cpu.size(); ++i)
      near += gpu[i].Near(cpu[i], 8);
    EXPECT_GE(near * 100, cpu.size() * 90) << near << " of " << cpu.size();
  }
}
