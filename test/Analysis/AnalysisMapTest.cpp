#include "Gauges/GL/ChartFixture.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Analysis/AnalysisMapRenderer.hpp"
#include "Analysis/CrossSectionAirspaceRenderer.hpp"
#include "Analysis/CrossSectionWidget.hpp"
#include "Gauges/Charts/ChartRenderer.hpp"
#include "Gauges/Charts/CrossSectionRenderer.hpp"
#include "FlightData/ContestStatistics.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "GlideComputer/TraceRecorder.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/CrossSectionLook.hpp"
#include "Look/MapLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr PixelSize kSize{400, 300};
constexpr PixelRect kRect{0, 0, 400, 300};
const GeoPoint kCenter = GeoPoint::FromDegrees(8, 47);

/* the looks of the program, on a layout of one pixel per unit */
class AnalysisMap : public ChartFixture {
protected:
  Font font, bold_font;
  std::unique_ptr<MapLook> map_look;
  CrossSectionLook cross_section_look;
  MapSettings map_settings;
  ComputerSettings computer;
  const UnitSetting previous_units = Units::GetUserUnits();

  void SetUp() override {
    ChartFixture::SetUp();
    Units::SetUserUnits(GetUnitPreset(UnitSystem::EUROPEAN));
    LoadTestFont(font, 10);
    LoadTestFont(bold_font, 10, true);
    map_settings.SetDefaults();
    map_settings.terrain.enable = false;
    computer.SetDefaults();
    map_look = std::make_unique<MapLook>();
    map_look->Initialise(map_settings, font, bold_font);
    cross_section_look.Initialise(font);
  }

  void TearDown() override {
    map_look.reset();
    Units::SetUserUnits(previous_units);
    ChartFixture::TearDown();
  }

  std::vector<RGB> NoData() {
    return Paint(kSize, [&](Canvas &canvas) {
      ChartRenderer chart(look, canvas, kRect);
      chart.PrepareLayout();
      chart.DrawNoData();
      chart.DrawAxisTitles();
    });
  }
};

MoreData
Basic(GeoPoint location, double altitude, Angle track)
{
  MoreData basic;
  basic.Reset();
  basic.time = 1000;
  basic.time_available.Update(1000);
  basic.location = location;
  basic.location_available.Update(1000);
  basic.track = track;
  basic.track_available.Update(1000);
  basic.gps_altitude = basic.nav_altitude = altitude;
  basic.gps_altitude_available.Update(1000);
  return basic;
}

/* the rows and columns of a picture that hold a colour */
struct Extent {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  unsigned count = 0;
};

Extent
FindColour(const std::vector<RGB> &pixels, PixelSize size, RGB colour,
           int tolerance = 12)
{
  Extent e;
  for (int y = 0; y < int(size.height); ++y)
    for (int x = 0; x < int(size.width); ++x)
      if (pixels[y * size.width + x].Near(colour, tolerance)) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
        ++e.count;
      }
  return e;
}

} // namespace

TEST(AnalysisMapTables, ContestSolutionsByKind)
{
  struct Case {
    unsigned kind;
    std::vector<std::pair<unsigned, bool>> items;
  };
  const Case cases[] = {
    {0, {{0, false}}},
    {1, {{0, true}}},
    {2, {{0, false}}},
    {3, {{1, false}, {0, false}}},
    {4, {{0, false}, {1, true}}},
    {5, {{0, false}, {1, true}}},
    {6, {{0, false}, {1, true}}},
    {7, {{0, false}}},
    {14, {{0, false}}},
    {15, {}},
    {16, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<std::pair<unsigned, bool>> got;
    for (const ContestMapItem &i : GetContestMapItems(c.kind))
      got.emplace_back(i.result, i.triangle);
    EXPECT_EQ(got, c.items);
  }
}

TEST(AnalysisMapTables, FourthResultDoesNotWidenTheContestMap)
{
  ContestStatistics contest;
  contest.Reset();
  const GeoPoint near = GeoVector(5000, Angle::Degrees(90)).EndPoint(kCenter);
  const GeoPoint far = GeoVector(300000, Angle::Zero()).EndPoint(kCenter);
  contest.result[0].score = 10;
  contest.solution[0].push_back({0, near});
  contest.result[3].score = 100;
  contest.solution[3].push_back({0, far});
  /* a result without a score does not count either */
  contest.solution[1].push_back({0, far});

  const GeoBounds b = GetContestMapBounds(kCenter, {}, contest);
  ASSERT_TRUE(b.IsValid());
  EXPECT_TRUE(b.IsInside(near));
  EXPECT_FALSE(b.IsInside(far));
  EXPECT_NEAR(b.GetNorth().Degrees(), kCenter.latitude.Degrees(), 1e-6);
}

TEST(CrossSectionGeometry, FillBandsLabelSpanAndLength)
{
  PixelRect out[4];
  /* a thin box in padding mode is filled whole */
  EXPECT_EQ(GetCrossSectionFillRects({0, 0, 100, 15}, true, 10, out), 1u);
  EXPECT_EQ(out[0], (PixelRect{0, 0, 100, 15}));
  EXPECT_EQ(GetCrossSectionFillRects({0, 0, 18, 100}, true, 10, out), 1u);
  /* a large one gets four bands */
  ASSERT_EQ(GetCrossSectionFillRects({0, 0, 100, 60}, true, 10, out), 4u);
  EXPECT_EQ(out[0], (PixelRect{0, 0, 10, 60}));
  EXPECT_EQ(out[1], (PixelRect{90, 0, 100, 60}));
  EXPECT_EQ(out[2], (PixelRect{10, 0, 90, 10}));
  EXPECT_EQ(out[3], (PixelRect{10, 50, 90, 60}));
  /* without padding always whole */
  EXPECT_EQ(GetCrossSectionFillRects({0, 0, 100, 60}, false, 10, out), 1u);

  /* a name that fits is centred, a wider one starts at the left and is
     cut at the right edge */
  EXPECT_EQ(GetCrossSectionLabelSpan(100, 300, 5, 50),
            (std::pair<int, int>{175, 120}));
  EXPECT_EQ(GetCrossSectionLabelSpan(100, 150, 5, 80),
            (std::pair<int, int>{105, 40}));
  EXPECT_LE(GetCrossSectionLabelSpan(100, 108, 5, 80).second, 0);

  /* the window's width at the cruise scale, 5..200 km */
  EXPECT_DOUBLE_EQ(GetCrossSectionLength(800, 800. / 400000), 200000);
  EXPECT_DOUBLE_EQ(GetCrossSectionLength(800, 800. / 1000), 5000);
  EXPECT_DOUBLE_EQ(GetCrossSectionLength(800, 800. / 50000), 50000);
  EXPECT_DOUBLE_EQ(GetCrossSectionLength(800, 0), 200000);
}

TEST_F(AnalysisMap, CrossSectionAirspaceFromTheSurfaceAndItsLabel)
{
  Airspaces airspaces;
  /* 10 km ahead, 2 km radius: surface to 1000 m, a long name */
  const GeoPoint c = GeoVector(10000, Angle::Degrees(90)).EndPoint(kCenter);
  auto circle = std::make_shared<AirspaceCircle>(c, 2000);
  circle->SetProperties("A VERY LONG AIRSPACE NAME THAT IS WIDER", "",
                        AirspaceClass::CLASSD, AirspaceClass::OTHER,
                        AirspaceAltitude::MSL(0),
                        AirspaceAltitude::MSL(1200));
  airspaces.Add(circle);
  airspaces.Optimise();

  map_settings.airspace.enable = true;
  map_settings.airspace.altitude_mode = 0;
  map_settings.airspace.black_outline = true;
  auto &cls = map_settings.airspace.classes[unsigned(AirspaceClass::CLASSD)];
  cls.display = true;
  cls.fill_mode = 1;

  CrossSectionRenderer renderer(cross_section_look, look, false);
  renderer.SetAirspaces(MakeCrossSectionAirspaceDrawer(map_look->airspace,
                                                       airspaces));
  DerivedInfo calculated;
  calculated.Reset();
  renderer.ReadBlackboard(Basic(kCenter, 1500, Angle::Degrees(90)),
                          calculated, computer, map_settings);
  renderer.UpdateFromTrack(50000);

  int zero_row = 0, x8 = 0, x12 = 0, top_row = 0;
  const auto pixels = Paint(kSize, [&](Canvas &canvas) {
    renderer.Draw(canvas, kRect);
  });
  /* the chart's own coordinates, on a canvas of their own */
  Paint(kSize, [&](Canvas &canvas) {
    ChartRenderer chart(look, canvas, kRect);
    chart.SetXTitle("D", "km");
    chart.SetYTitle("h", "m");
    chart.PrepareLayout();
    chart.IncludeX(0);
    chart.IncludeX(50000);
    chart.IncludeY(0);
    chart.IncludeY(3300);
    zero_row = chart.ScreenY(0);
    top_row = chart.ScreenY(1200);
    x8 = chart.ScreenX(8000);
    x12 = chart.ScreenX(12000);
  });

  /* the black outline runs from 8 to 12 km, 1200 m down to height 0
     (where the grid's zero line covers it: its sides reach down there,
     and the fill inside) */
  auto black_at = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (pixels[(y + dy) * kSize.width + x + dx].Near(kBlack, 60))
          return true;
    return false;
  };
  EXPECT_TRUE(black_at(x8, (top_row + zero_row) / 2 + 10));
  EXPECT_TRUE(black_at(x12 - 1, (top_row + zero_row) / 2 + 10));
  EXPECT_TRUE(black_at((x8 + x12) / 2, top_row));
  /* (the grid's ticks cover the last rows) */
  EXPECT_TRUE(black_at(x8, zero_row - 8));
  EXPECT_TRUE(black_at(x12 - 1, zero_row - 8));
  const RGB inside = pixels[(zero_row - 2) * kSize.width + (x8 + x12) / 2];
  const RGB outside = pixels[(zero_row - 2) * kSize.width + x12 + 20];
  EXPECT_FALSE(inside.Near(outside, 4));

  /* the name is clipped to the boxes: no black text right of them */
  for (int y = top_row + 3; y < zero_row - 3; ++y)
    for (int x = x12 + 3; x < x12 + 60 && x < int(kSize.width); ++x)
      EXPECT_FALSE(pixels[y * kSize.width + x].Near(kBlack, 60))
        << x << "," << y;
}

TEST_F(AnalysisMap, CrossSectionGlideLineAndRealData)
{
  /* the Cascades' terrain and the German airspaces, both real */
  RasterTerrain terrain{ZipArchive(ZEPLOR_SHARED_DATA_DIR
                                   "/terrain/cascades_map.zpm")};
  {
    NullOperationEnvironment env;
    LoadTerrainOverview(terrain.GetArchive(), RasterTerrain::ENTRY_NAME,
                        nullptr, terrain.GetMap().GetTileCache(), true, env);
    terrain.GetMap().UpdateProjection();
  }
  ASSERT_TRUE(terrain.IsDefined());
  const GeoPoint cascades = terrain.GetMap().GetBounds().GetCenter();

  CrossSectionRenderer renderer(cross_section_look, look, false);
  renderer.SetTerrain(&terrain);
  DerivedInfo calculated;
  calculated.Reset();
  computer.polar.glide_polar_task = GlidePolar(1);
  renderer.ReadBlackboard(Basic(cascades, 2500, Angle::Degrees(45)),
                          calculated, computer, map_settings);
  renderer.UpdateFromTrack(50000);
  const auto pixels = Paint(kSize, [&](Canvas &c) { renderer.Draw(c, kRect); });
  /* brown ground from the real heights */
  EXPECT_GT(FindColour(pixels, kSize, RGB{128, 69, 21}, 10).count, 500u);
  /* the glide line only with a polar */
  computer.polar.glide_polar_task = GlidePolar::Invalid();
  renderer.ReadBlackboard(Basic(cascades, 2500, Angle::Degrees(45)),
                          calculated, computer, map_settings);
  EXPECT_NE(Paint(kSize, [&](Canvas &c) { renderer.Draw(c, kRect); }), pixels);

  Airspaces airspaces;
  NullOperationEnvironment env;
  ReadAirspaceFileWithProgress(airspaces,
                               Path(ZEPLOR_SHARED_DATA_DIR
                                    "/airspace/germany_2026_03.txt"), env);
  airspaces.Optimise();
  ASSERT_GT(airspaces.GetSize(), 0u);
  map_settings.airspace.enable = true;
  map_settings.airspace.altitude_mode = 0;
  for (auto &c : map_settings.airspace.classes)
    c.display = true;
  CrossSectionRenderer germany(cross_section_look, look, false);
  germany.SetAirspaces(MakeCrossSectionAirspaceDrawer(map_look->airspace,
                                                      airspaces));
  /* from Munich northwards, low: the control zones and TMAs there */
  germany.ReadBlackboard(Basic(GeoPoint::FromDegrees(11.78, 48.35), 800,
                               Angle::Zero()),
                         calculated, computer, map_settings);
  germany.UpdateFromTrack(50000);
  CrossSectionRenderer empty(cross_section_look, look, false);
  empty.ReadBlackboard(Basic(GeoPoint::FromDegrees(11.78, 48.35), 800,
                             Angle::Zero()),
                       calculated, computer, map_settings);
  empty.UpdateFromTrack(50000);
  EXPECT_NE(Paint(kSize, [&](Canvas &c) { germany.Draw(c, kRect); }),
            Paint(kSize, [&](Canvas &c) { empty.Draw(c, kRect); }));
}

namespace {

struct TaskFixture {
  TaskBehaviour behaviour;
  Waypoints db;
  TaskManager manager{behaviour, db};
  ProtectedTaskManager protected_manager{manager, behaviour};

  TaskFixture() {
    behaviour.SetDefaults();
  }

  WaypointPtr Point(const char *name, Angle bearing, double distance) {
    Waypoint w(FindLatitudeLongitude(kCenter, bearing, distance));
    w.name = name;
    return db.Append(std::move(w));
  }

  /** @p finish: the last point is a finish */
  void Commit(const std::vector<WaypointPtr> &points, bool finish) {
    OrderedTask task(behaviour);
    task.SetFactory(TaskFactoryType::Racing);
    AbstractTaskFactory &f = task.GetFactory();
    for (unsigned i = 0; i < points.size(); ++i) {
      std::unique_ptr<OrderedTaskPoint> p;
      if (i == 0)
        p = f.CreateStart(points[i]);
      else if (finish && i + 1 == points.size())
        p = f.CreateFinish(points[i]);
      else
        p = f.CreateIntermediate(points[i]);
      ASSERT_TRUE(p != nullptr);
      ASSERT_TRUE(f.Append(*p, false));
    }
    task.UpdateGeometry();
    ProtectedTaskManager::ExclusiveLease lease(protected_manager);
    lease->Commit(task);
  }
};

} // namespace

TEST_F(AnalysisMap, TaskMapDrawsWithRepeatedPointsAndNotWithoutAFinish)
{
  TaskFixture t;
  AnalysisMapRenderer renderer(look, *map_look, nullptr, nullptr);
  const MoreData basic = Basic(kCenter, 1000, Angle::Zero());

  auto draw = [&] {
    return Paint(kSize, [&](Canvas &c) {
      renderer.DrawTaskMap(c, kRect, basic, map_settings, t.protected_manager,
                           nullptr);
    });
  };

  /* an empty task */
  EXPECT_EQ(draw(), NoData());

  const WaypointPtr a = t.Point("A", Angle::Zero(), 0);
  const WaypointPtr b = t.Point("B", Angle::Degrees(90), 20000);
  const WaypointPtr c = t.Point("C", Angle::Degrees(180), 20000);

  /* no finish */
  t.Commit({a, b, c}, false);
  EXPECT_EQ(draw(), NoData());

  /* two identical turn points: drawn all the same */
  t.Commit({a, b, b, a}, true);
  const auto repeated = draw();
  EXPECT_NE(repeated, NoData());
  /* the legs reach out to B, 20 km east, inside the picture */
  unsigned coloured = 0;
  for (const RGB &p : repeated)
    coloured += !p.Near(kWhite, 30) && !p.Near(kBlack, 30);
  EXPECT_GT(coloured, 100u);
}

TEST_F(AnalysisMap, ContestFaiTriangleOnlyAndShortFlightsFitTenKilometres)
{
  TraceRecorder trace(false);
  ContestSettings contest_settings;
  contest_settings.SetDefaults();
  DerivedInfo flying;
  flying.Reset();
  flying.flight.flying = true;
  for (unsigned i = 0; i < 30; ++i) {
    MoreData fix = Basic(GeoVector(i * 30., Angle::Zero()).EndPoint(kCenter),
                         1000, Angle::Zero());
    fix.time = 1000 + i * 5;
    fix.time_available.Update(fix.time);
    fix.location_available.Update(fix.time);
    trace.Update(contest_settings, fix, flying);
  }

  AnalysisMapRenderer renderer(look, *map_look, nullptr, nullptr);
  const MoreData basic = Basic(kCenter, 1000, Angle::Zero());
  ContestStatistics contest;
  contest.Reset();

  /* a 5-point solution: start and finish far west of the triangle */
  const GeoPoint start = GeoVector(4000, Angle::Degrees(270)).EndPoint(kCenter);
  const GeoPoint p1 = GeoVector(1000, Angle::Degrees(0)).EndPoint(kCenter);
  const GeoPoint p2 = GeoVector(3000, Angle::Degrees(60)).EndPoint(kCenter);
  const GeoPoint p3 = GeoVector(3000, Angle::Degrees(120)).EndPoint(kCenter);
  for (const GeoPoint &p : {start, p1, p2, p3, start})
    contest.solution[0].push_back({0, p});
  contest.result[0].score = 50;

  const Color red = renderer.GetContestColor(0);
  const RGB red_rgb{red.RedByte(), red.GreenByte(), red.BlueByte()};
  auto paint = [&](unsigned kind) {
    computer.contest.contest = std::uint8_t(kind);
    return Paint(kSize, [&](Canvas &c) {
      renderer.DrawContestMap(c, kRect, basic, computer, map_settings,
                              contest, trace, {});
    });
  };

  const auto fai = paint(1);
  const auto classic = paint(2);
  const Extent fai_red = FindColour(fai, kSize, red_rgb, 20);
  const Extent classic_red = FindColour(classic, kSize, red_rgb, 20);
  ASSERT_GT(fai_red.count, 0u);
  ASSERT_GT(classic_red.count, 0u);
  /* the triangle is filled: about half its box is red; the polyline
     out to the start lies west of anything the triangle has */
  const unsigned fai_box = unsigned((fai_red.right - fai_red.left + 1) *
                                    (fai_red.bottom - fai_red.top + 1));
  EXPECT_GT(fai_red.count * 10, fai_box * 3);
  EXPECT_LT(classic_red.left + 10, fai_red.left);

  /* a flight under 1 km still fits the map to 10 km: 4 km west lies
     inside the picture */
  EXPECT_GT(classic_red.left, 0);

  /* no trace: "No data" */
  TraceRecorder empty(false);
  EXPECT_EQ(Paint(kSize, [&](Canvas &c) {
    renderer.DrawContestMap(c, kRect, basic, computer, map_settings, contest,
                            empty, {});
  }), NoData());
}
