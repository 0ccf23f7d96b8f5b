#include "GLImage.hpp"
#include "Terrain/TerrainTestUtil.hpp"
#include "MapTestBlackboard.hpp"
#include "support/ReplayHarness.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapWindow.hpp"
#include "MovingMap/TaskPreview.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Task/Route/RoutePlannerGlue.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Look/AirspaceLook.hpp"
#include "Look/TaskLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace {

const std::string kWaypointFile = ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup";
const std::string kMapFile = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";
const TopographyLook kTopographyLook{};
constexpr RGB kZone{98, 78, 144}, kShadow{49, 39, 72};

/** A mixed task over five airfields of the file, one zone kind each. */
void
MakeTask(std::unique_ptr<OrderedTask> &task, const TaskBehaviour &behaviour,
         const Waypoints &db)
{
  using T = TaskPointFactoryType;
  const std::pair<const char *, T> points[] = {
    {"Wels", T::StartLine}, {"Eferding", T::FaiQuadrant},
    {"Freistadt", T::AreaCylinder}, {"Hofkirchen", T::DaecKeyhole},
    {"Linz", T::FinishCylinder},
  };
  task = std::make_unique<OrderedTask>(behaviour);
  task->SetFactory(TaskFactoryType::Mixed);
  AbstractTaskFactory &f = task->GetFactory();
  for (const auto &[name, kind] : points) {
    WaypointPtr wp;
    db.VisitNamePattern(name, [&](const WaypointPtr &w) {
      if (w->name == name)
        wp = w;
    });
    ASSERT_NE(wp, nullptr) << name;
    const auto p = f.CreatePoint(kind, wp);
    ASSERT_NE(p, nullptr);
    /* large enough to show around the airfield's icon */
    p->GetObservationZone().SetRadius(5000);
    EXPECT_TRUE(f.Append(*p, false)) << name;
  }
  task->UpdateGeometry();
}

class MapReplay : public GLFixture800 {};

/** 300 m flat terrain over the task's area, in place of the map file's
    raster (there is no real terrain of Austria among the data files) */
struct FlatAustria {
  FakeCodeStream stream{512, 512, 128, 128,
                        [](unsigned, unsigned) { return 300; },
                        "Zeplor 13.5 14.9 47.8 48.8"};
  RasterTerrain terrain{ZipArchive(kMapFile.c_str())};

  FlatAustria() {
    TerrainTest::LoadOverview(terrain.GetMap(), stream, true);
  }
};

/** The share of a zone's boundary points drawn in the zone pen. */
double
ZoneDrawn(const GLImage &s, const WindowProjection &p,
          const OrderedTaskPoint &point)
{
  const auto boundary = point.GetObservationZone().GetBoundary();
  const PixelPoint centre = p.GeoToScreen(point.GetLocation());
  unsigned inside = 0, hits = 0;
  for (const GeoPoint &g : boundary) {
    const PixelPoint q = p.GeoToScreen(g);
    const PixelPoint d = q - centre;
    /* on the screen, off the airfield's icon */
    if (q.x < 3 || q.y < 3 || q.x >= 797 || q.y >= 477 ||
        d.x * d.x + d.y * d.y <= 12 * 12)
      continue;
    ++inside;
    /* flown zones in the shadow pen */
    if (s.Near(q, kZone, 2, 12) || s.Near(q, kShadow, 2, 12))
      ++hits;
  }
  return inside >= 2 ? double(hits) / inside : 0.;
}

unsigned
Yellowish(const GLImage &s)
{
  unsigned n = 0;
  for (int y = 0; y < 480; y += 3)
    for (int x = 0; x < 800; x += 3) {
      const RGB c = s(x, y);
      if (c.r > 200 && c.g > 200 && c.r - c.b > 25)
        ++n;
    }
  return n;
}

} // namespace

/* A synthetic flight from Wels with a task over cu20.cup: the labels
   carry arrival heights, every zone kind of the task shows, so do the
   FAI areas over the leg since the release and the shading of the glide
   computer's reach; a preview of the task draws into a dialog-sized
   rectangle. */
TEST_F(MapReplay, TaskFlightOverRealWaypoints)
{
  Waypoints db;
  NullOperationEnvironment env;
  ReadWaypointFile(Path(kWaypointFile.c_str()), db,
                   WaypointFactory(Waypoint::Origin::User), env);
  db.Optimise();

  FlatAustria flat;
  Airspaces airspaces;
  RoutePlannerGlue glue;
  glue.SetTerrain(&flat.terrain);
  ProtectedRoutePlanner planner(glue, airspaces);
  planner.SetTerrain(&flat.terrain);

  ComputerSettings settings = ReplayRig::WithoutContest();
  settings.task.route_planner.reach_calc_mode =
    RoutePlannerConfig::ReachMode::Turning;
  TaskManager manager(settings.task, db);
  std::unique_ptr<OrderedTask> task;
  MakeTask(task, settings.task, db);
  ASSERT_EQ(task->TaskSize(), 5u);
  ASSERT_TRUE(manager.Commit(*task));
  ProtectedTaskManager protected_manager(manager, settings.task);

  ReplayRig rig(settings, &db, &flat.terrain, &protected_manager, &planner);
  const GeoPoint wels = task->GetPoint(0)->GetLocation();
  SyntheticFlight flight(wels, 318, 36000);
  flight.Heading(Angle::Degrees(45));
  flight.Stand(20).GroundRoll(10, 25).AeroTow(120, 30, 8);
  flight.Glide(240, 30, 1);
  for (const auto &r : flight.records)
    rig.Feed(r);
  ASSERT_TRUE(rig.Calculated().flight.release_location.IsValid());
  ASSERT_TRUE(rig.Calculated().flight.far_location.IsValid());
  ASSERT_TRUE(rig.Calculated().terrain_valid);
  ASSERT_TRUE(planner.HasTerrainReach());

  MapWindow map(kTopographyLook);
  {
    MapBlackboard &b = map.GetBlackboard();
    b.ReadBlackboard(rig.Basic(), rig.Calculated());
    b.ReadComputerSettings(settings);
    MapTest::SetPlainTerrain(b, false);
    MapTest::SetWaypointLabels(b, 1);
    b.SetMapSettings().show_fai_triangle_areas = true;
  }
  MapWindowProjection &p = map.SetVisibleProjection();
  p.SetScreenSize(window_size);
  p.SetScreenOrigin({400, 240});
  p.SetGeoLocation(GeoPoint::FromDegrees(14.2, 48.33));
  p.SetMapScale(7000);
  p.UpdateScreenBounds();
  map.SetWaypoints(&db);
  map.SetTask(&protected_manager);
  map.SetTerrain(&flat.terrain);
  map.SetRoutePlanner(&planner);

  auto render = [&] {
    Surface surface(window_size);
    map.Render(surface.GetCanvas(), surface.GetCanvas().GetRect());
    return GLImage(window_size);
  };
  map.GetBlackboard().SetMapSettings().show_fai_triangle_areas = false;
  const GLImage without_fai = render();
  map.GetBlackboard().SetMapSettings().show_fai_triangle_areas = true;
  const GLImage s = render();

  /* "Terrain shade" over the drawn terrain: beyond the reach lighter */
  MapTest::SetPlainTerrain(map.GetBlackboard(), true);
  map.GetBlackboard().SetMapSettings().show_fai_triangle_areas = true;
  MapTest::SetReachDisplay(map.GetBlackboard(), 0);
  const GLImage unshaded = render();
  MapTest::SetReachDisplay(map.GetBlackboard(), 2);
  const GLImage shaded = render();
  unsigned veiled = 0;
  for (int y = 0; y < 480; y += 4)
    for (int x = 0; x < 800; x += 4) {
      const RGB a = unshaded(x, y), b = shaded(x, y);
      if (b.r + b.g + b.b > a.r + a.g + a.b + 60)
        ++veiled;
    }
  EXPECT_GT(veiled, 300u);
  /* near the aircraft, in reach, nothing changes */
  const PixelPoint aircraft =
    map.GetRenderProjection().GeoToScreen(rig.Basic().location);
  EXPECT_EQ(unshaded(aircraft.x + 30, aircraft.y + 30),
            shaded(aircraft.x + 30, aircraft.y + 30));

  /* labels: task points first; landables with a straight arrival */
  const auto &labels = map.GetWaypointLabels().GetLabels();
  ASSERT_GE(labels.size(), 5u);
  for (unsigned i = 0; i < 5; ++i)
    EXPECT_TRUE(labels[i].in_task) << labels[i].name;
  /* "Name:123m" */
  auto with_arrival = [](const std::string &text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || text.size() < colon + 3 ||
        text.back() != 'm')
      return false;
    for (std::size_t i = colon + 1; i + 1 < text.size(); ++i)
      if (!(std::isdigit((unsigned char)text[i]) ||
            (text[i] == '-' && i == colon + 1)))
        return false;
    return true;
  };
  unsigned arrivals = 0;
  for (const auto &l : labels) {
    if (with_arrival(l.name)) {
      ++arrivals;
      /* a shown arrival is not negative, and it is the sort key */
      const std::string text = l.name;
      const int value = std::stoi(text.substr(text.find(':') + 1));
      EXPECT_GE(value, 0) << text;
      ASSERT_TRUE(l.arrival_height.has_value()) << text;
      EXPECT_EQ(*l.arrival_height, value) << text;
    }
  }
  EXPECT_GE(arrivals, 3u);

  /* every zone kind of the task */
  const auto &projection = map.GetRenderProjection();
  for (unsigned i = 0; i < task->TaskSize(); ++i)
    /* not every boundary point is on an outline: a line's half circle
       is only shaded, a keyhole's inner circle partly inside its
       sector */
    EXPECT_GE(ZoneDrawn(s, projection, *task->GetPoint(i)), 0.3) << i;

  /* the FAI areas of the flight (the zones' shade is yellowish too) */
  EXPECT_GT(Yellowish(s), Yellowish(without_fai) + 50);

  /* the preview of the same task in a dialog-sized rectangle */
  TaskLook look;
  look.Initialise();
  AirspaceLook airspace_look;
  const Font font;
  airspace_look.Initialise(map.GetBlackboard().GetMapSettings().airspace,
                           font);
  Surface preview(window_size);
  preview.GetCanvas().Clear(Color(100, 100, 100));
  const PixelRect rc{40, 40, 440, 340};
  DrawTaskPreview(preview.GetCanvas(), rc, *task,
                  {map.GetBlackboard().GetMapSettings(), look, airspace_look,
                   nullptr, nullptr, rig.Basic().location},
                  true, -1);
  const GLImage ps(window_size);
  EXPECT_GT(ps.Count(rc.left, rc.top, rc.right, rc.bottom, kZone, 10), 100u);
  EXPECT_EQ(ps(20, 200), (RGB{100, 100, 100}));
  EXPECT_EQ(ps(460, 200), (RGB{100, 100, 100}));
  EXPECT_NO_GL_ERROR();
}

/* Over real terrain the glide computer's reach reaches the map: what
   lies beyond it is veiled under "Terrain shade". */
TEST_F(MapReplay, ReachShadingFromTheGlideComputer)
{
  RasterTerrain terrain{ZipArchive(kMapFile.c_str())};
  {
    NullOperationEnvironment env;
    LoadTerrainOverview(terrain.GetArchive(), RasterTerrain::ENTRY_NAME,
                        nullptr, terrain.GetMap().GetTileCache(), true, env);
    terrain.GetMap().UpdateProjection();
  }
  /* inside the small map */
  const GeoPoint start = GeoPoint::FromDegrees(-121.5, 47.85);
  /* the heights under the flight (the overview alone has none) */
  for (unsigned i = 0; i < 20 && terrain.UpdateTiles(start, 20000); ++i) {}
  Airspaces airspaces;
  RoutePlannerGlue glue;
  glue.SetTerrain(&terrain);
  ProtectedRoutePlanner planner(glue, airspaces);
  planner.SetTerrain(&terrain);

  ComputerSettings settings = ReplayRig::WithoutContest();
  settings.final_glide_terrain = 2;
  settings.task.route_planner.reach_calc_mode =
    RoutePlannerConfig::ReachMode::Turning;
  ReplayRig rig(settings, nullptr, &terrain, nullptr, &planner);

  SyntheticFlight flight(start, 1800, 36000);
  flight.Heading(Angle::Degrees(90)).Glide(60, 30, 1);
  for (const auto &r : flight.records)
    rig.Feed(r);
  ASSERT_TRUE(rig.Calculated().terrain_valid);
  ASSERT_TRUE(planner.HasTerrainReach());

  MapWindow map(kTopographyLook);
  map.SetTerrain(&terrain);
  map.SetRoutePlanner(&planner);
  map.GetBlackboard().ReadBlackboard(rig.Basic(), rig.Calculated());
  map.GetBlackboard().ReadComputerSettings(settings);
  MapTest::SetPlainTerrain(map.GetBlackboard(), true);
  MapWindowProjection &p = map.SetVisibleProjection();
  p.SetScreenSize(window_size);
  p.SetScreenOrigin({400, 240});
  p.SetGeoLocation(rig.Basic().location);
  p.SetMapScale(20000);
  p.UpdateScreenBounds();

  auto draw = [&](unsigned display) {
    MapTest::SetReachDisplay(map.GetBlackboard(), display);
    Surface surface(window_size);
    map.Render(surface.GetCanvas(), surface.GetCanvas().GetRect());
    return GLImage(window_size);
  };
  const GLImage off = draw(0);
  const GLImage shade = draw(2);
  unsigned veiled = 0;
  for (int y = 0; y < 480; y += 4)
    for (int x = 0; x < 800; x += 4) {
      const RGB a = off(x, y), b = shade(x, y);
      if (b.r + b.g + b.b > a.r + a.g + a.b + 60)
        ++veiled;
    }
  EXPECT_GT(veiled, 300u);
  EXPECT_NO_GL_ERROR();
}
