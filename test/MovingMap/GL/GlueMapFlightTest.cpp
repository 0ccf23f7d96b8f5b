#include "MapTestBlackboard.hpp"
#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "TerrainDisplay/RasterRenderer.hpp"
#include "TerrainDisplay/TerrainRamps.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kMapFile = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";

const TopographyLook kTopographyLook{};

class MapWindowFlight : public GLFixture {};

} // namespace

/* A synthetic flight north-east across the Cascades, track up: the view
   follows every fix with the aircraft 20 % above the bottom, and the
   terrain under the aircraft shows its height's colour: shaded on the
   map's own thread (once its image came back), and in the frame on both
   terrain paths. */
TEST_F(MapWindowFlight, FollowsSyntheticFlight)
{
  RasterTerrain terrain{ZipArchive(kMapFile.c_str())};
  {
    NullOperationEnvironment env;
    LoadTerrainOverview(terrain.GetArchive(), RasterTerrain::ENTRY_NAME,
                        nullptr, terrain.GetMap().GetTileCache(), true, env);
    terrain.GetMap().UpdateProjection();
  }
  ASSERT_TRUE(terrain.IsDefined());
  const GeoBounds bounds = terrain.GetBounds();

  RasterRenderer table;
  table.ColorTable(GetTerrainRamp(1));

  enum class Path { THREAD, CPU, SHADER };
  for (const Path path : {Path::THREAD, Path::CPU, Path::SHADER}) {
    const bool gpu = path == Path::SHADER;
    SCOPED_TRACE(path == Path::THREAD ? "thread" : gpu ? "shader" : "cpu");
    if (gpu && !OpenGL::hillshade_shader.IsDefined())
      continue;

    GlueMapWindow map(kTopographyLook);
    if (path != Path::THREAD)
      map.GetBackground().SetThreaded({});
    map.SetTerrainCPUOnly(!gpu);
    /* without the loader thread: the heights stay those of the
       overview, so the expected colours cannot change under the test */
    map.MapWindow::SetTerrain(&terrain);
    MapTest::SetPlainTerrain(map.GetBlackboard());

    constexpr PixelSize size{200, 150};
    MapWindowProjection &p = map.SetVisibleProjection();
    p.SetScreenSize(size);
    p.SetNearestZoomLevel(1000);

    MapViewData view;
    view.cruise_orientation = unsigned(MapOrientation::TRACK_UP);
    view.glider_screen_position = 20;
    view.ground_speed = 30;

    for (unsigned i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const double f = 0.3 + 0.05 * i;
      const GeoPoint fix(bounds.GetWest() + bounds.GetWidth() * f,
                         bounds.GetSouth() + bounds.GetHeight() * f);
      view.location = fix;
      view.track = Angle::Degrees(45.);
      map.SetViewData(view);
      map.UpdateProjectionAndRedraw();

      const MapWindowProjection &v = map.VisibleProjection();
      EXPECT_LT(v.GetGeoLocation().Distance(fix), 5);
      EXPECT_NEAR(v.GetScreenAngle().Degrees(), 45, 0.01);
      EXPECT_EQ(v.GetScreenOrigin(), (PixelPoint{100, 150 - 30}));

      Surface s(size);
      map.Render(s.GetCanvas(), s.GetCanvas().GetRect());
      if (path == Path::THREAD) {
        map.GetBackground().WaitShaded();
        map.Render(s.GetCanvas(), s.GetCanvas().GetRect());
      }
      EXPECT_NO_GL_ERROR();

      /* the aircraft's pixel and one ahead of it show terrain colours */
      for (const PixelPoint probe : {PixelPoint{100, 120}, PixelPoint{100, 40}}) {
        const RGB pixel = s(probe.x, probe.y);
        bool match = false;
        for (int dy = -1; dy <= 1 && !match; ++dy)
          for (int dx = -1; dx <= 1 && !match; ++dx) {
            const GeoPoint g = v.ScreenToGeo(probe.x + dx, probe.y + dy);
            const int h = terrain.GetMap().GetInterpolatedHeight(g).GetValue();
            const unsigned column = h <= -30000 ? 255u
              : h < 1 ? 0u : std::min(unsigned(h) / 16, 254u);
            const uint8_t *e = table.GetTableEntry(0, column);
            match = pixel.Near({e[0], e[1], e[2]}, 3);
          }
        EXPECT_TRUE(match) << probe.x << "," << probe.y << ": " << pixel;
      }
    }
  }
}
