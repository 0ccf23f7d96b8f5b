#include "GLImage.hpp"
#include "MapTestBlackboard.hpp"
#include "MovingMap/MapWindow.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/SpeedVector.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kMapFile = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";
const GeoPoint kCenter = GeoPoint::FromDegrees(-121.5, 47.5);
const TopographyLook kTopographyLook{};

struct RealTerrain {
  RasterTerrain terrain{ZipArchive(kMapFile.c_str())};

  RealTerrain() {
    NullOperationEnvironment env;
    LoadTerrainOverview(terrain.GetArchive(), RasterTerrain::ENTRY_NAME,
                        nullptr, terrain.GetMap().GetTileCache(), true, env);
    terrain.GetMap().UpdateProjection();
  }
};

void
SetView(MapWindow &map, PixelSize size, double map_scale)
{
  MapWindowProjection &p = map.SetVisibleProjection();
  p.SetScreenSize(size);
  p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
  p.SetGeoLocation(kCenter);
  p.SetMapScale(map_scale);
  p.UpdateScreenBounds();
}

class MapLayers : public GLFixture800 {};

} // namespace

/* The waypoint stage: the icons of the waypoints in view, and their
   labels handed on sorted, landables with their arrival heights. */
TEST_F(MapLayers, WaypointsWithArrivalLabels)
{
  Waypoints db;
  auto add = [&](double bearing, double distance, Waypoint::Type type,
                 const char *name) {
    Waypoint w(FindLatitudeLongitude(kCenter, Angle::Degrees(bearing),
                                     distance));
    w.type = type;
    w.name = name;
    w.SetElevation(500);
    return db.Append(std::move(w));
  };
  const auto field = add(90, 6000, Waypoint::Type::Airport, "Field");
  add(270, 6000, Waypoint::Type::Turnpoint, "Tower");
  db.Optimise();

  MapWindow map(kTopographyLook);
  SetView(map, window_size, 2000);
  MapTest::SetPlainTerrain(map.GetBlackboard(), false);
  MapTest::SetFix(map.GetBlackboard(), kCenter, 1500);
  MapTest::SetWaypointLabels(map.GetBlackboard(), 1);
  map.SetWaypoints(&db);

  Surface surface(window_size);
  map.Render(surface.GetCanvas(), surface.GetCanvas().GetRect());
  const GLImage s(window_size);

  const PixelPoint p = map.GetRenderProjection().GeoToScreen(field->location);
  unsigned coloured = 0;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx)
      if (!s(p.x + dx, p.y + dy).Near(kWhite, 10))
        ++coloured;
  EXPECT_GT(coloured, 20u);

  const auto &labels = map.GetWaypointLabels().GetLabels();
  ASSERT_EQ(labels.size(), 2u);
  /* the airport first, with its arrival height in metres */
  const std::string first = labels[0].name;
  EXPECT_EQ(first.rfind("Field:", 0), 0u) << first;
  EXPECT_EQ(first.back(), 'm') << first;
  const int arrival = std::stoi(first.substr(6));
  /* 1000 m above it, 6 km away: less the safety height and the glide */
  EXPECT_GT(arrival, 300);
  EXPECT_LT(arrival, 1000);
  EXPECT_STREQ(labels[1].name, "Tower");
  EXPECT_NO_GL_ERROR();
}

namespace {

struct Reach {
  RealTerrain t;
  Airspaces airspaces;
  RoutePlannerGlue glue;
  ProtectedRoutePlanner planner{glue, airspaces};

  explicit Reach(double altitude) {
    RoutePlannerConfig config;
    config.SetDefaults();
    config.mode = RoutePlannerConfig::Mode::Terrain;
    config.reach_calc_mode = RoutePlannerConfig::ReachMode::Turning;
    GlideSettings settings;
    settings.SetDefaults();
    planner.SetTerrain(&t.terrain);
    planner.SetPolars(settings, config, GlidePolar(0), GlidePolar(0),
                      SpeedVector::Zero(), 0);
    planner.SolveReach(AGeoPoint(kCenter, altitude), config,
                       int(altitude) + 500, true);
  }
};

/** The sum of the channels: how light a pixel is. */
int
Lightness(RGB c)
{
  return c.r + c.g + c.b;
}

} // namespace

/* "Terrain shade": what lies beyond the reach is veiled, the ground near
   the aircraft not; in pan mode only the outline is drawn. */
TEST_F(MapLayers, ReachShadingStage)
{
  Reach reach(1600);
  ASSERT_TRUE(reach.planner.HasTerrainReach());

  MapWindow map(kTopographyLook);
  map.SetTerrain(&reach.t.terrain);
  SetView(map, window_size, 20000);
  MapTest::SetPlainTerrain(map.GetBlackboard(), true);
  MapTest::SetFix(map.GetBlackboard(), kCenter, 1600);
  map.SetRoutePlanner(&reach.planner);

  auto draw = [&](unsigned display) {
    MapTest::SetReachDisplay(map.GetBlackboard(), display);
    Surface surface(window_size);
    map.Render(surface.GetCanvas(), surface.GetCanvas().GetRect());
    return GLImage(window_size);
  };

  const GLImage off = draw(0);
  const GLImage shade = draw(2);

  /* near the aircraft nothing changes */
  for (const PixelPoint p : {PixelPoint{420, 250}, PixelPoint{380, 230}})
    EXPECT_EQ(off(p.x, p.y), shade(p.x, p.y));

  unsigned veiled = 0, changed = 0;
  for (int y = 0; y < 480; y += 4)
    for (int x = 0; x < 800; x += 4) {
      if (off(x, y) != shade(x, y))
        ++changed;
      if (Lightness(shade(x, y)) > Lightness(off(x, y)) + 60)
        ++veiled;
    }
  EXPECT_GT(veiled, 500u);

  /* panning: the outline only, far fewer pixels */
  map.SetFollowMode(MapWindow::FollowMode::PAN);
  const GLImage panned = draw(2);
  unsigned outline = 0;
  for (int y = 0; y < 480; y += 4)
    for (int x = 0; x < 800; x += 4)
      if (off(x, y) != panned(x, y))
        ++outline;
  EXPECT_GT(outline, 0u);
  EXPECT_LT(outline * 4, changed);

  /* without the terrain flag nothing */
  map.SetFollowMode(MapWindow::FollowMode::SCREEN);
  MapTest::SetReachDisplay(map.GetBlackboard(), 2, false);
  {
    Surface surface(window_size);
    map.Render(surface.GetCanvas(), surface.GetCanvas().GetRect());
    const GLImage none(window_size);
    unsigned differ = 0;
    for (int y = 0; y < 480; y += 4)
      for (int x = 0; x < 800; x += 4)
        if (off(x, y) != none(x, y))
          ++differ;
    EXPECT_EQ(differ, 0u);
  }
  EXPECT_NO_GL_ERROR();
}
