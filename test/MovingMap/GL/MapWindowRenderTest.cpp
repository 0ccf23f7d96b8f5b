#include "MapTestBlackboard.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "MovingMap/MapWindow.hpp"
#include "MovingMap/MapFrameTimed.hpp"
#include "TerrainDisplay/RasterRenderer.hpp"
#include "TerrainDisplay/TerrainRamps.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "TerrainDisplay/Topography/TopographyTestUtil.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Toolkit/Window/TopWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

const std::string kMapFile = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";

/* the real map file: SRTM heights of the Cascades, overview loaded */
struct RealTerrain {
  RasterTerrain terrain{ZipArchive(kMapFile.c_str())};

  RealTerrain() {
    NullOperationEnvironment env;
    LoadTerrainOverview(terrain.GetArchive(), RasterTerrain::ENTRY_NAME,
                        nullptr, terrain.GetMap().GetTileCache(), true, env);
    terrain.GetMap().UpdateProjection();
  }
};

const TopographyLook kTopographyLook{};

/** Records the order of the stage operations. */
class RecordingMap : public MapWindow {
public:
  std::vector<std::string> calls;
  PixelPoint aircraft{-1, -1};

  RecordingMap() noexcept :MapWindow(kTopographyLook) {}

protected:
  void RenderOverlays(Canvas &) override { calls.push_back("overlays"); }
  void RenderAirspace(Canvas &) override { calls.push_back("airspace"); }
  void DrawTask(Canvas &) override { calls.push_back("task"); }
  void DrawWaypoints(Canvas &) override { calls.push_back("waypoints"); }
  void RenderTrail(Canvas &, PixelPoint p) override {
    calls.push_back("trail");
    aircraft = p;
  }
  void DrawTrackBearing(Canvas &, PixelPoint) override {
    calls.push_back("track");
  }
  void RenderMisc2(Canvas &, const PixelRect &, PixelPoint) override {
    calls.push_back("misc2");
  }
};

class FakeTiles final : public MapTileLayer {
public:
  unsigned *draws;
  explicit FakeTiles(unsigned &_draws) noexcept :draws(&_draws) {}
  void Draw(Canvas &canvas, const WindowProjection &) override {
    ++*draws;
    canvas.DrawFilledRectangle(canvas.GetRect(), Color(0, 0, 255));
  }
};

void
SetView(MapWindow &map, PixelSize size, GeoPoint center, double map_scale)
{
  MapWindowProjection &p = map.SetVisibleProjection();
  p.SetScreenSize(size);
  p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
  p.SetGeoLocation(center);
  p.SetMapScale(map_scale);
  p.UpdateScreenBounds();
}

/* the ramp colour a plain terrain pixel may have: those of the heights
   within a pixel around (the matrix cells need not sit on pixels) */
bool
IsTerrainColour(const RasterHeightMap &map, const WindowProjection &view,
                const RasterRenderer &table, int x, int y, RGB pixel)
{
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int h = map.GetInterpolatedHeight(view.ScreenToGeo(x + dx, y + dy))
        .GetValue();
      const unsigned column = h <= -30000 ? 255u
        : h < 1 ? 0u : std::min(unsigned(h) / 16, 254u);
      const uint8_t *e = table.GetTableEntry(0, column);
      if (pixel.Near({e[0], e[1], e[2]}, 3))
        return true;
    }
  return false;
}

class MapWindowGL : public GLFixture800 {};

} // namespace

TEST_F(MapWindowGL, WhiteBeforeFirstLocation)
{
  RecordingMap map;
  Surface s({200, 120});
  s.GetCanvas().Clear(Color(10, 20, 30));

  /* no location: white, no stage, no marker */
  map.SetVisibleProjection().SetScreenSize({200, 120});
  map.Render(s.GetCanvas(), s.GetCanvas().GetRect());
  EXPECT_TRUE(s(100, 60).Near({255, 255, 255}));
  EXPECT_TRUE(s(0, 0).Near({255, 255, 255}));
  EXPECT_TRUE(map.calls.empty());
  EXPECT_EQ(map.GetStopWatch().GetMarkerCount(), 0u);
}

TEST_F(MapWindowGL, StageOrderAndAircraftPixel)
{
  RecordingMap map;
  Surface s({200, 120});
  const GeoPoint center = GeoPoint::FromDegrees(-121.5, 47.5);
  SetView(map, {200, 120}, center, 5000);
  MapTest::SetPlainTerrain(map.GetBlackboard(), false);

  /* without a fix the aircraft pixel is (0, 0) */
  map.Render(s.GetCanvas(), s.GetCanvas().GetRect());
  EXPECT_EQ(map.aircraft, (PixelPoint{0, 0}));
  const std::vector<std::string> order{"overlays", "airspace", "task",
    "waypoints", "trail", "track", "misc2"};
  EXPECT_EQ(map.calls, order);
  /* 17 stages were marked */
  EXPECT_EQ(map.GetStopWatch().GetMarkerCount(), 17u);

  map.calls.clear();
  MapTest::SetLocation(map.GetBlackboard(), center);
  map.Render(s.GetCanvas(), s.GetCanvas().GetRect());
  EXPECT_EQ(map.aircraft, (PixelPoint{100, 60}));
  EXPECT_EQ(map.calls, order);
}

/* The contest stage draws the FAI areas of the flight. */
TEST_F(MapWindowGL, ContestStageDrawsTheFAIAreas)
{
  RecordingMap map;
  const GeoPoint center = GeoPoint::FromDegrees(-121.5, 47.5);
  SetView(map, {200, 120}, center, 20000);
  MapTest::SetPlainTerrain(map.GetBlackboard(), false);
  const GeoPoint north = GeoVector(5000, Angle::Zero()).EndPoint(center);
  const PixelPoint probe = map.SetVisibleProjection().GeoToScreen(north);

  Surface before({200, 120});
  map.Render(before.GetCanvas(), before.GetCanvas().GetRect());
  EXPECT_TRUE(before(probe.x, probe.y).Near({255, 255, 255}));

  MapTest::SetFAIFlight(map.GetBlackboard(),
                        GeoVector(5000, Angle::Degrees(270)).EndPoint(center),
                        GeoVector(5000, Angle::Degrees(90)).EndPoint(center));
  Surface after({200, 120});
  map.Render(after.GetCanvas(), after.GetCanvas().GetRect());
  EXPECT_FALSE(after(probe.x, probe.y).Near({255, 255, 255}))
    << after(probe.x, probe.y);
}

TEST_F(MapWindowGL, BaseMapChoices)
{
  RealTerrain t;
  ASSERT_TRUE(t.terrain.IsDefined());
  const GeoPoint center = t.terrain.GetMap().GetBounds().GetCenter();

  RecordingMap map;
  map.SetTerrainCPUOnly(true);
  map.SetTerrain(&t.terrain);
  MapTest::SetPlainTerrain(map.GetBlackboard());
  SetView(map, {200, 120}, center, 2000);

  unsigned tile_draws = 0;
  auto probe = [&](BaseMapChoice choice) {
    MapTest::SetBaseMap(map.GetBlackboard(), choice);
    Surface s({200, 120});
    map.Render(s.GetCanvas(), s.GetCanvas().GetRect());
    EXPECT_NO_GL_ERROR();
    return s(100, 60);
  };

  const RGB white{255, 255, 255}, blue{0, 0, 255};
  EXPECT_FALSE(probe(BaseMapChoice::TERRAIN_AND_TOPOGRAPHY).Near(white, 3));
  EXPECT_TRUE(probe(BaseMapChoice::TOPOGRAPHY).Near(white, 3));
  EXPECT_TRUE(probe(BaseMapChoice::EMPTY).Near(white, 3));

  /* tiles without a tile layer: as terrain and topography */
  EXPECT_FALSE(probe(BaseMapChoice::TILES).Near(white, 3));

  map.SetBaseMap(std::make_unique<FakeTiles>(tile_draws));
  EXPECT_TRUE(probe(BaseMapChoice::TILES).Near(blue, 3));
  EXPECT_EQ(tile_draws, 1u);
  probe(BaseMapChoice::TERRAIN_AND_TOPOGRAPHY);
  EXPECT_EQ(tile_draws, 1u);
}

/* Zoomed far in (10 m map scale), the raster reaches millions of pixels
   beyond the screen; the terrain must still show the heights under the
   probe pixels, on the CPU image and through the shader. */
TEST_F(MapWindowGL, ZoomedInTerrainProbePixels)
{
  RealTerrain t;
  ASSERT_TRUE(t.terrain.IsDefined());
  const RasterHeightMap &hmap = t.terrain.GetMap();
  const GeoPoint center = hmap.GetBounds().GetCenter();

  RasterRenderer table;
  table.ColorTable(GetTerrainRamp(1));

  for (const bool gpu : {false, true}) {
    SCOPED_TRACE(gpu ? "shader" : "cpu");
    if (gpu && !OpenGL::hillshade_shader.IsDefined())
      continue;

    for (const double map_scale : {10., 50., 1000.}) {
      SCOPED_TRACE(map_scale);
      RecordingMap map;
      map.SetTerrainCPUOnly(!gpu);
      map.SetTerrain(&t.terrain);
      MapTest::SetPlainTerrain(map.GetBlackboard());
      SetView(map, {200, 120}, center, map_scale);

      Surface s({200, 120});
      map.Render(s.GetCanvas(), s.GetCanvas().GetRect());
      EXPECT_NO_GL_ERROR();

      const WindowProjection &view = map.GetRenderProjection();
      unsigned matching = 0, probes = 0;
      for (const PixelPoint p : {PixelPoint{100, 60}, PixelPoint{20, 15},
                                 PixelPoint{180, 15}, PixelPoint{20, 105},
                                 PixelPoint{180, 105}, PixelPoint{60, 80}}) {
        ++probes;
        matching += IsTerrainColour(hmap, view, table, p.x, p.y, s(p.x, p.y));
      }
      EXPECT_EQ(matching, probes);
    }
  }
}

namespace {

/* the topography fixture: a blue area crossed by a red road */
struct Topography {
  TopographyTest::TempDirectory dir;
  TopographyStore store;

  Topography() {
    dir.CopyLayer("roads", {".shp", ".shx", ".dbf", ".qix"});
    dir.CopyLayer("areas");
    TopographyTest::StringLineReader reader{{"areas,100,,0,0,0,255,1,,,255",
                                             "roads,50,,1,200,0,0,3,20,5"}};
    store.LoadIndex(reader, dir.Get().c_str(), nullptr);
  }
};

/* the pixels of the map's frame at @p center (400 × 400) */
std::vector<RGB>
DrawFrame(MapWindow &map, GeoPoint center, double map_scale)
{
  SetView(map, {400, 400}, center, map_scale);
  Surface s({400, 400});
  map.Render(s.GetCanvas(), s.GetCanvas().GetRect());
  std::vector<RGB> pixels;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      pixels.push_back(s(x, y));
  return pixels;
}

unsigned
CountDifferent(const std::vector<RGB> &a, const std::vector<RGB> &b)
{
  unsigned n = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    n += !a[i].Near(b[i], 8);
  return n;
}

} // namespace

/* A pan moves the topography drawn into the layer with the view: the
   same pixels as a fresh map at the new place; a zoom and new shapes
   draw it again. */
TEST_F(MapWindowGL, PannedTopographyLayerMatchesAFreshDraw)
{
  Topography t;
  const GeoPoint c = GeoPoint::FromDegrees(10.15, 50.15);
  t.store.ScanVisibility(TopographyTest::MakeProjection(c, 3000));

  MapWindow map(kTopographyLook);
  MapTest::SetTopographyOnly(map.GetBlackboard());
  map.SetTopography(&t.store);

  /* still: drawn directly, then into the layer */
  DrawFrame(map, c, 3000);
  const auto still = DrawFrame(map, c, 3000);

  struct Case {
    double dlon, dlat, map_scale;
  };
  const Case cases[] = {
    /* pans of a few pixels, each drawn from the layer */
    {0.0004, 0, 3000},
    {0.0008, -0.0003, 3000},
    /* beyond the layer's reach: rendered again */
    {0.01, -0.004, 3000},
    /* a zoom: drawn directly */
    {0.01, -0.004, 2000},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.dlon);
    SCOPED_TRACE(k.map_scale);
    const GeoPoint p = GeoPoint::FromDegrees(10.15 + k.dlon, 50.15 + k.dlat);
    const auto cached = DrawFrame(map, p, k.map_scale);

    MapWindow fresh(kTopographyLook);
    MapTest::SetTopographyOnly(fresh.GetBlackboard());
    fresh.SetTopography(&t.store);
    const auto expected = DrawFrame(fresh, p, k.map_scale);

    unsigned blue = 0;
    for (const RGB &e : expected)
      blue += e.Near({0, 0, 255}, 3);
    EXPECT_GT(blue, 10000u);
    EXPECT_LE(CountDifferent(cached, expected), 400u * 400u / 100);
  }

  /* the same view with more shapes loaded: drawn again, not reused */
  const auto before = DrawFrame(map, c, 3000);
  EXPECT_LE(CountDifferent(before, still), 400u * 400u / 100);
  t.store.ScanVisibility(TopographyTest::MakeProjection(
    GeoPoint::FromDegrees(10.25, 50.1), 20000));
  const auto after = DrawFrame(map, c, 3000);
  MapWindow fresh(kTopographyLook);
  MapTest::SetTopographyOnly(fresh.GetBlackboard());
  fresh.SetTopography(&t.store);
  EXPECT_LE(CountDifferent(after, DrawFrame(fresh, c, 3000)), 400u * 400u / 100);
}

/* Shaded on a thread of its own, the terrain shows once its image came
   back: the pixels of the frame that shades in place, along a pan, off
   the raster and back; before the first image the background stays. */
TEST_F(MapWindowGL, ThreadedTerrainMatchesTheTerrainShadedInPlace)
{
  RealTerrain t;
  ASSERT_TRUE(t.terrain.IsDefined());
  const GeoPoint c = t.terrain.GetMap().GetBounds().GetCenter();

  const auto settings = [](MapWindow &map) {
    MapTest::SetPlainTerrain(map.GetBlackboard());
    TerrainRendererSettings &s = map.GetBlackboard().SetMapSettings().terrain;
    s.slope_shading = 1;
    s.contours = 7;
  };

  MapWindow in_place(kTopographyLook);
  settings(in_place);
  in_place.SetTerrainCPUOnly(true);
  in_place.SetTerrain(&t.terrain);

  std::atomic<unsigned> images{0};
  MapWindow threaded(kTopographyLook);
  settings(threaded);
  threaded.GetBackground().SetThreaded([&images] { ++images; });
  threaded.SetTerrain(&t.terrain);

  const auto white = DrawFrame(in_place, GeoPoint::FromDegrees(10, 50), 1000);
  const auto first = DrawFrame(threaded, c, 1000);
  EXPECT_EQ(CountDifferent(first, white), 0u);
  threaded.GetBackground().WaitShaded();
  EXPECT_EQ(images, 1u);

  struct Case {
    double dlon, dlat, map_scale;
    bool terrain;
  };
  const Case cases[] = {
    {0, 0, 1000, true},
    /* a pan within the matrix, and one beyond it */
    {0.002, -0.001, 1000, true},
    {0.05, 0.02, 1000, true},
    {0.05, 0.02, 3000, true},
    /* off the raster: the terrain goes */
    {20, 20, 1000, false},
    {0, 0, 1000, true},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.dlon);
    SCOPED_TRACE(k.map_scale);
    const GeoPoint p = GeoPoint::FromDegrees(c.longitude.Degrees() + k.dlon,
                                             c.latitude.Degrees() + k.dlat);
    const auto expected = DrawFrame(in_place, p, k.map_scale);
    DrawFrame(threaded, p, k.map_scale);
    threaded.GetBackground().WaitShaded();
    const auto shown = DrawFrame(threaded, p, k.map_scale);
    EXPECT_EQ(CountDifferent(shown, expected), 0u);
    EXPECT_EQ(CountDifferent(expected, white) > 400u * 400u / 2, k.terrain);
  }
}

/* The shaded terrain kept in a layer: a still view renders it once, a
   pan within half the margin reuses it, one beyond moves it and renders
   the strips that came in; every frame shows what a fresh map draws
   there.  New settings draw it again, a zoom draws directly. */
TEST_F(MapWindowGL, TerrainLayerMatchesAFreshDraw)
{
  if (!OpenGL::hillshade_shader.IsDefined())
    GTEST_SKIP() << "no hillshade shader";

  RealTerrain t;
  ASSERT_TRUE(t.terrain.IsDefined());
  const GeoPoint c = t.terrain.GetMap().GetBounds().GetCenter();
  constexpr double kScale = 2000;

  auto settings = [](MapWindow &m, int contrast) {
    MapTest::SetPlainTerrain(m.GetBlackboard());
    TerrainRendererSettings &s = m.GetBlackboard().SetMapSettings().terrain;
    s.slope_shading = 1;
    s.contrast = std::int16_t(contrast);
  };

  MapWindow map(kTopographyLook);
  map.SetTerrain(&t.terrain);
  settings(map, 65);
  /* the first frame makes the renderer, the second has no previous
     view: both direct; the third renders the layer */
  for (unsigned i = 0; i < 3; ++i)
    DrawFrame(map, c, kScale);
  const auto &n = map.GetBackground().GetCounters();
  ASSERT_EQ(n.directs, 2u);
  ASSERT_EQ(n.renders, 1u);

  SetView(map, {400, 400}, c, kScale);
  const WindowProjection base = map.VisibleProjection();

  struct Case {
    int dx, dy;
    double map_scale;
    int contrast;
    unsigned renders, reuses, scrolls, directs;
  };
  /* 400 × 400: a margin of 40 pixels, reused within 20 */
  const Case cases[] = {
    {8, 0, kScale, 65, 1, 1, 0, 2},
    {16, -6, kScale, 65, 1, 2, 0, 2},
    {50, -20, kScale, 65, 1, 2, 1, 2},
    {90, 10, kScale, 65, 1, 2, 2, 2},
    {-40, 60, kScale, 65, 1, 2, 3, 2},
    /* farther than half the screen: rendered anew */
    {300, 0, kScale, 65, 2, 2, 3, 2},
    /* other settings: drawn directly while they change, rendered at
       the next frame like it */
    {300, 0, kScale, 40, 2, 2, 3, 3},
    {300, 0, kScale, 40, 3, 2, 3, 3},
    /* a zoom */
    {300, 0, 1500, 40, 3, 2, 3, 4},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.dx);
    SCOPED_TRACE(k.contrast);
    SCOPED_TRACE(k.map_scale);
    settings(map, k.contrast);
    const GeoPoint p = base.ScreenToGeo(200 + k.dx, 200 + k.dy);
    const auto cached = DrawFrame(map, p, k.map_scale);
    EXPECT_EQ(n.renders, k.renders);
    EXPECT_EQ(n.reuses, k.reuses);
    EXPECT_EQ(n.scrolls, k.scrolls);
    EXPECT_EQ(n.directs, k.directs);

    MapWindow fresh(kTopographyLook);
    fresh.SetTerrain(&t.terrain);
    settings(fresh, k.contrast);
    const auto expected = DrawFrame(fresh, p, k.map_scale);
    ASSERT_EQ(fresh.GetBackground().GetCounters().directs, 1u);

    unsigned white = 0;
    for (const RGB &e : expected)
      white += e.Near({255, 255, 255}, 3);
    EXPECT_LT(white, 400u * 400u / 10);
    const unsigned differ = CountDifferent(cached, expected);
    EXPECT_LE(differ, 400u * 400u / 100) << differ;
  }

  /* other terrain data: the layer is dropped with the renderer; drawn
     directly (a new renderer, then back from the zoom), then rendered */
  RealTerrain other;
  map.SetTerrain(&other.terrain);
  for (unsigned i = 0; i < 3; ++i)
    DrawFrame(map, c, kScale);
  EXPECT_EQ(n.directs, 6u);
  EXPECT_EQ(n.renders, 4u);
  EXPECT_EQ(n.reuses, 2u);
}

namespace {

/** A top window over the fixture's GL context, without a native window. */
class ScreenTop final : public UI::TopWindow {
public:
  explicit ScreenTop(PixelSize size) {
    SetScreen(std::make_unique<UI::Screen>(size));
    Window::Create(nullptr, PixelRect{size});
  }

  ~ScreenTop() noexcept override {
    Destroy();
  }
};

/* the screen's pixels in @p rc (canvas rows, top down) */
std::vector<RGB>
ReadScreen(const PixelRect &rc, unsigned screen_height)
{
  std::vector<RGB> pixels;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      pixels.push_back(ReadCanvasPixel(x, y, screen_height));
  return pixels;
}

} // namespace

/* Along a pan the map changes on every frame and is drawn straight onto
   the screen; each frame shows what the same map then draws through its
   buffer for the same view. */
TEST_F(MapWindowGL, PanDrawnOntoTheScreenMatchesTheBufferedMap)
{
  RealTerrain t;
  ASSERT_TRUE(t.terrain.IsDefined());
  const GeoPoint c = t.terrain.GetMap().GetBounds().GetCenter();

  const PixelRect rc{150, 40, 550, 440};
  ScreenTop top(window_size);
  MapWindow map(kTopographyLook);
  MapTest::SetPlainTerrain(map.GetBlackboard());
  map.SetTerrainCPUOnly(true);
  map.SetTerrain(&t.terrain);
  map.Create(&top, rc);

  const auto paint = [&] {
    Canvas canvas(top.GetSize());
    top.OnPaint(canvas);
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(OpenGL::translate, (PixelPoint{0, 0}));
    return ReadScreen(rc, window_size.height);
  };

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const GeoPoint p = GeoPoint::FromDegrees(c.longitude.Degrees() + 0.003 * i,
                                             c.latitude.Degrees() - 0.001 * i);
    SetView(map, rc.GetSize(), p, 2000);
    map.Invalidate();
    /* after the first frame: straight onto the screen */
    const auto shown = paint();
    /* unchanged: through the buffer */
    const auto buffered = paint();
    EXPECT_EQ(CountDifferent(shown, buffered), 0u);

    unsigned white = 0;
    for (const RGB &e : buffered)
      white += e.Near(kWhite, 3);
    EXPECT_LT(white, 400u * 400u / 10) << "the terrain shows";
  }
  map.Destroy();
}

/* A map told to warm up first paints white (the GL driver compiles its
   draws meanwhile) and reports no frame; then its first frame is the
   frame of the same map that never warmed up. */
TEST_F(MapWindowGL, WarmUpPaintsWhiteThenTheSameFirstFrame)
{
  RealTerrain t;
  ASSERT_TRUE(t.terrain.IsDefined());
  const GeoPoint c = t.terrain.GetMap().GetBounds().GetCenter();

  const PixelRect rc{150, 40, 550, 440};
  const auto first_frame = [&](bool warm_up, unsigned &white_paints,
                               unsigned &frames) {
    ScreenTop top(window_size);
    MapWindow map(kTopographyLook);
    MapTest::SetPlainTerrain(map.GetBlackboard());
    MapTest::SetLocation(map.GetBlackboard(), c);
    map.SetTerrainCPUOnly(true);
    map.SetTerrain(&t.terrain);
    map.Create(&top, rc);
    SetView(map, rc.GetSize(), c, 2000);
    if (warm_up)
      map.WarmUp();

    frames = 0;
    TestSeam<void(const ScreenStopWatch &, ScreenStopWatch::TimePoint)>::Scoped
      counted{map_frame_timed,
              [&](const ScreenStopWatch &, ScreenStopWatch::TimePoint) { ++frames; }};
    white_paints = 0;
    std::vector<RGB> shown;
    for (unsigned i = 0; i < 100; ++i) {
      Canvas canvas(top.GetSize());
      top.OnPaint(canvas);
      EXPECT_NO_GL_ERROR();
      shown = ReadScreen(rc, window_size.height);
      if (std::any_of(shown.begin(), shown.end(),
                      [](const RGB &e) { return !e.Near(kWhite, 3); }))
        break;
      ++white_paints;
      EXPECT_EQ(frames, 0u);
    }
    map.Destroy();
    return shown;
  };

  unsigned white_cold, frames_cold, white_warm, frames_warm;
  const auto plain = first_frame(false, white_cold, frames_cold);
  const auto warmed = first_frame(true, white_warm, frames_warm);
  EXPECT_EQ(white_cold, 0u);
  EXPECT_GT(white_warm, 1u);
  EXPECT_EQ(frames_cold, 1u);
  EXPECT_EQ(frames_warm, 1u);
  EXPECT_EQ(CountDifferent(plain, warmed), 0u);
}
