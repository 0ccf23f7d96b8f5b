/* The trail of a full 25,200-point trace (first frame and steady
   state), the German airspace file drawn directly and through the cached
   layer at several map scales, and the padding band of a 64,000-point
   polygon, each in ms per frame against the 16 ms of a full map frame.

   The waypoint frame: 10,000 landables at 20 km map scale (range query,
   reachability of every visible landable, 1024 sorted labels; vector
   symbols and bitmaps), its query and reachability alone, and the reach
   shading of 300 polygons (stencil union, veil and outline), at
   800 × 480.

   The glue's screen texts and bars ("DrawGlueMisc": final glide bar,
   vario bar, scale legend and status line) and 1024 labels placed
   through TextInBox and the frame's LabelBlock, in ms per frame and
   µs per label, at 800 × 480.

   A traffic frame: 89 FLARM targets with names and climb rates and 30
   fading ones, at 800 × 480.

   Full map frames rendered into an off-screen buffer over the Cascades
   terrain file, panned and zoomed along a scripted path, at 800 × 480
   and 1920 × 1080, with the terrain coloured on the CPU and through the
   hill-shade shader.  Besides Google Benchmark's mean, each run reports
   the median and 95th percentile of its frames in milliseconds and the
   share of each timed stage.  The GL parts run on Mesa's software
   renderer; without a display the program runs itself under xvfb-run.

   Layers against their limit (the same vertices, colours and pens in
   one draw call per style, drawn by the benchmark itself): the dense
   topography of 4000 roads and 400 lakes and the trail of the flight
   654G6NG1.IGC, each also through its old path of one call per shape or
   colour run.  The map panned at constant speed over the terrain.
   The waypoint labels against theirs: boxes, outlines and texts from
   one texture in one call each.
   Every benchmark counts its draw calls per frame ("calls/frame");
   MAPFRAMEBENCH_DUMP=prefix writes the last topography frame and the
   pan's frame times to files of that prefix. */

#include "MovingMap/AirspaceRenderer.hpp"
#include "MovingMap/BaseMap/TileLayer.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "MovingMap/Overlay/MbTiles.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "NetClient/Curl/Global.hpp"
#include "../test/MovingMap/MbTilesFixture.hpp"
#include "../test/support/TempDir.hpp"
#include "MovingMap/MapWindow.hpp"
#include "MovingMap/TrailRenderer.hpp"
#include "MovingMap/AirspaceFillRenderer.hpp"
#include "MovingMap/TaskRenderer.hpp"
#include "Task/File/IGCTask.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "MovingMap/ReachCompound.hpp"
#include "MovingMap/ReachShading.hpp"
#include "MovingMap/WaypointRenderer.hpp"
#include "MovingMap/MapScreenTexts.hpp"
#include "MovingMap/MapDecorations.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "Look/TrafficLook.hpp"
#include "FlightData/FLARM/TrafficList.hpp"
#include "Gauges/FinalGlideBarRenderer.hpp"
#include "Gauges/TextInBox.hpp"
#include "Gauges/VarioBarRenderer.hpp"
#include "TaskGlide/GlideResult.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "Look/FinalGlideBarLook.hpp"
#include "Look/TaskLook.hpp"
#include "Look/VarioBarLook.hpp"
#include "Geodata/Waypoint/WaypointLabelList.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Look/WaypointLook.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "GlideComputer/TraceRecorder.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/Path.hpp"
#include "Look/AirspaceLook.hpp"
#include "Look/TrailLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/FontFiles.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Text/TextAtlas.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include "GLBench.hpp"
#include "GLCallCount.hpp"
#include "DenseTopography.hpp"
#include "TerrainDisplay/Topography/XShape.hpp"
#include "Toolkit/Canvas/ShapeGeometry.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/EventLoop.hpp"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string
MapFile()
{
  if (const char *dir = std::getenv("ZEPLOR_SHARED_DATA_DIR"))
    return std::string(dir) + "/terrain/cascades_map.zpm";
  return ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";
}

struct Terrain {
  RasterTerrain terrain{ZipArchive(MapFile().c_str())};

  Terrain() {
    NullOperationEnvironment env;
    LoadTerrainOverview(terrain.GetArchive(), RasterTerrain::ENTRY_NAME,
                        nullptr, terrain.GetMap().GetTileCache(), true, env);
    terrain.GetMap().UpdateProjection();
  }
};

Terrain &
GetTerrain()
{
  static Terrain t;
  return t;
}

const TopographyLook kTopographyLook{};

/* frame i of the scripted path: a circle round the raster's centre,
   zooming between 300 m and 8 km map scale */
void
SetFrame(MapWindow &map, PixelSize size, const GeoBounds &bounds, unsigned i)
{
  const double t = i * 0.05;
  const GeoPoint c = bounds.GetCenter();
  const Angle dlon = bounds.GetWidth() * 0.25 * std::cos(t);
  const Angle dlat = bounds.GetHeight() * 0.25 * std::sin(t);
  const double map_scale = std::exp(std::log(300.) +
                                    (std::log(8000.) - std::log(300.)) *
                                    0.5 * (1 + std::sin(t * 0.7)));

  MapWindowProjection &p = map.SetVisibleProjection();
  p.SetScreenSize(size);
  p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
  p.SetGeoLocation(GeoPoint(c.longitude + dlon, c.latitude + dlat));
  p.SetMapScale(map_scale);
  p.SetScreenAngle(Angle::Radians(t * 0.3));
  p.UpdateScreenBounds();
}

void
BM_MapFrame(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;

  const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};
  const bool gpu = state.range(2) != 0;
  if (gpu && !OpenGL::hillshade_shader.IsDefined()) {
    state.SkipWithError("no hill-shade shader");
    return;
  }

  Terrain &t = GetTerrain();
  if (!t.terrain.IsDefined()) {
    state.SkipWithError("terrain file not loaded");
    return;
  }

  MapWindow map(kTopographyLook);
  map.SetTerrainCPUOnly(!gpu);
  map.SetTerrain(&t.terrain);

  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();

  std::vector<double> frames;
  /* per frame: the terrain stage and the driver's deferred work */
  std::vector<std::pair<double, double>> parts;
  std::map<std::string, double> stages;
  unsigned i = 0;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    SetFrame(map, size, t.terrain.GetBounds(), i++);
    const auto start = ScreenStopWatch::Now();
    map.Render(canvas, canvas.GetRect());
    const auto rendered = ScreenStopWatch::Now();
    /* the driver's deferred work, counted apart from the stages */
    glFinish();
    const auto end = ScreenStopWatch::Now();
    frames.push_back((end - start) / 1e6);

    const ScreenStopWatch &w = map.GetStopWatch();
    double terrain_ms = 0;
    for (unsigned m = 0; m < w.GetMarkerCount(); ++m) {
      const auto stop = m + 1 < w.GetMarkerCount()
        ? w.GetMarker(m + 1).time : rendered;
      const double ms = (stop - w.GetMarker(m).time) / 1e6;
      stages[w.GetMarker(m).name] += ms;
      if (std::string_view(w.GetMarker(m).name) == "RenderTerrain")
        terrain_ms = ms;
    }
    stages["GLFinish"] += (end - rendered) / 1e6;
    parts.emplace_back(terrain_ms, (end - rendered) / 1e6);
  }
  canvas.End();

  if (frames.empty())
    return;
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  /* the frames beyond 3 × the median: how many, and where they go */
  unsigned spikes = 0;
  double spike_terrain = 0, spike_finish = 0;
  for (std::size_t k = 0; k < frames.size(); ++k)
    if (frames[k] > 3 * median) {
      ++spikes;
      spike_terrain += parts[k].first;
      spike_finish += parts[k].second;
    }
  state.counters["spikes"] = spikes;
  if (spikes > 0) {
    state.counters["spike_terrain_ms"] = spike_terrain / spikes;
    state.counters["spike_glfinish_ms"] = spike_finish / spikes;
  }
  frames = std::move(sorted);
  state.counters["median_ms"] = median;
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["p95_ms"] = frames[std::min(frames.size() - 1,
                                             frames.size() * 95 / 100)];
  state.counters["max_ms"] = frames.back();
  /* steadiness: the slowest frame against the median (target 3) */
  state.counters["max/median"] = frames.back() / median;
  double total = 0;
  for (const auto &[name, ms] : stages)
    total += ms;
  for (const auto &[name, ms] : stages)
    if (total > 0 && ms / total >= 0.01)
      state.counters[name + "_%"] = 100 * ms / total;
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_MapFrame)
  ->ArgNames({"w", "h", "gpu"})
  ->Args({800, 480, 0})->Args({800, 480, 1})
  ->Args({1920, 1080, 0})->Args({1920, 1080, 1})
  ->Unit(benchmark::kMillisecond);

/* The map panned east at a constant 4 pixels a frame over the terrain
   (north up, 2 km map scale): the frames that re-sample and re-shade
   the terrain against the others.  With "finger", the pan is a drag:
   the user counts as active every frame (no idle reuse of the terrain
   image), and it turns back west after 600 frames instead of jumping
   back to the start. */
void
BM_MapPan(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;

  const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};
  const bool gpu = state.range(2) != 0;
  const bool finger = state.range(3) != 0;
  if (gpu && !OpenGL::hillshade_shader.IsDefined()) {
    state.SkipWithError("no hill-shade shader");
    return;
  }

  Terrain &t = GetTerrain();
  if (!t.terrain.IsDefined()) {
    state.SkipWithError("terrain file not loaded");
    return;
  }

  MapWindow map(kTopographyLook);
  map.SetTerrainCPUOnly(!gpu);
  map.SetTerrain(&t.terrain);

  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();

  const GeoBounds bounds = t.terrain.GetBounds();
  const GeoPoint start_location(bounds.GetWest() + bounds.GetWidth() * 0.2,
                                bounds.GetCenter().latitude);
  std::vector<double> frames, terrain;
  unsigned i = 0;
  for (auto _ : state) {
    MapWindowProjection &p = map.SetVisibleProjection();
    p.SetScreenSize(size);
    p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
    p.SetMapScale(2000);
    p.SetScreenAngle(Angle::Zero());
    /* 4 pixels further east each frame; back to the start at the east */
    const unsigned k = finger ? i++ % 1200 : i++ % 600;
    const double metres = 4. * (k < 600 ? k : 1200 - k) / p.GetScale();
    if (finger)
      ResetUserIdle();
    p.SetGeoLocation(FindLatitudeLongitude(start_location, Angle::Degrees(90),
                                           metres));
    p.UpdateScreenBounds();

    const auto start = ScreenStopWatch::Now();
    map.Render(canvas, canvas.GetRect());
    glFinish();
    const auto end = ScreenStopWatch::Now();
    frames.push_back((end - start) / 1e6);

    const ScreenStopWatch &w = map.GetStopWatch();
    double terrain_ms = 0;
    for (unsigned m = 0; m + 1 < w.GetMarkerCount(); ++m)
      if (std::string_view(w.GetMarker(m).name) == "RenderTerrain")
        terrain_ms = (w.GetMarker(m + 1).time - w.GetMarker(m).time) / 1e6;
    terrain.push_back(terrain_ms);
  }
  canvas.End();

  if (const char *dump = std::getenv("MAPFRAMEBENCH_DUMP")) {
    std::ofstream f(std::string(dump) + "-pan-" + std::to_string(size.width) +
                    "-" + std::to_string(gpu) + (finger ? "-finger" : "") +
                    ".txt");
    for (std::size_t k = 0; k < frames.size(); ++k)
      f << frames[k] << ' ' << terrain[k] << '\n';
  }

  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  unsigned spikes = 0;
  double spike_terrain = 0;
  for (std::size_t k = 0; k < frames.size(); ++k)
    if (frames[k] > 3 * median) {
      ++spikes;
      spike_terrain += terrain[k];
    }
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = sorted[std::min(sorted.size() - 1,
                                             sorted.size() * 95 / 100)];
  state.counters["max_ms"] = sorted.back();
  state.counters["max/median"] = sorted.back() / median;
  state.counters["spikes_%"] = 100. * spikes / frames.size();
  if (spikes > 0)
    state.counters["spike_terrain_ms"] = spike_terrain / spikes;
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_MapPan)
  ->ArgNames({"w", "h", "gpu", "finger"})
  ->Args({800, 480, 0, 0})->Args({800, 480, 1, 0})
  ->Args({1920, 1080, 0, 0})->Args({1920, 1080, 1, 0})
  ->Args({800, 480, 0, 1})->Args({1920, 1080, 0, 1})
  ->Unit(benchmark::kMillisecond);


/* ------------------------------------------- topography layer vs limit */

/* One style's vertices, already on the screen, for the limit: the same
   vertices, colour and pen in one draw call. */
struct LimitStyle {
  GLuint buffer = 0;
  GLsizei count = 0;
  GLenum mode = GL_LINES;
  float color[4];
  unsigned width = 1;
};

std::vector<LimitStyle>
MakeTopographyLimit(TopographyRenderer &renderer, const TopographyStore &store,
                    const WindowProjection &view)
{
  std::vector<LimitStyle> styles;
  for (std::size_t i = 0; i < store.size(); ++i) {
    TopographyFileRenderer &f = renderer.GetFileRenderer(i);
    const TopographyFile &file = store[i];
    const auto lock = file.Lock();
    f.UpdateVisible(view);
    auto screen = [&](FloatPoint2D p) {
      const auto s = view.GeoToScreen(TopographyPlaneToGeo(p, file.GetCenter(),
                                                           file.GetCenterY()));
      return FloatPoint2D{float(s.x), float(s.y)};
    };

    /* the thinning level and tolerance the layer renderer uses */
    const double range = file.GetScaleThreshold();
    const double map_scale = view.GetMapScale();
    if (map_scale > range)
      continue;
    const unsigned level = TopographyThinningLevel(range, map_scale);
    static constexpr double factors[] = {0, 0.13333333333333333, 0.2, 0.3};
    const float threshold =
      float(factors[level] * range / (std::max(Layout::scale, 1u) * 6371000.));

    std::vector<FloatPoint2D> lines, triangles;
    for (const XShape *shape : f.GetVisibleShapes()) {
      const auto points = shape->GetPoints();
      if (shape->GetType() == ShapeKind::LINE) {
        if (level == 0) {
          std::size_t first = 0;
          for (const uint16_t n : shape->GetLines()) {
            for (std::size_t j = 1; j < n; ++j) {
              lines.push_back(screen(points[first + j - 1]));
              lines.push_back(screen(points[first + j]));
            }
            first += n;
          }
          continue;
        }
        ShapeGeometry g(ShapeGeometry::Kind::LINE, shape->GetLines(), points);
        const auto kept = g.GetIndices(level, threshold);
        const unsigned parts = shape->GetLineCount();
        if (kept.size() < parts)
          continue;
        const uint16_t *p = kept.data() + parts;
        for (unsigned k = 0; k < parts; ++k) {
          for (unsigned j = 1; j < kept[k]; ++j) {
            lines.push_back(screen(points[p[j - 1]]));
            lines.push_back(screen(points[p[j]]));
          }
          p += kept[k];
        }
        continue;
      }
      ShapeGeometry g(ShapeGeometry::Kind::AREA, shape->GetLines(), points);
      const auto strip = g.GetIndices(level, threshold);
      if (strip.size() < 2)
        continue;
      const unsigned n = std::min<unsigned>(strip[0], unsigned(strip.size() - 1));
      for (unsigned k = 1; k + 2 <= n; ++k) {
        const uint16_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
        if (a == b || b == c || a == c)
          continue;
        for (const uint16_t v : {a, b, c})
          triangles.push_back(screen(points[v]));
      }
    }

    const TopographyColor &c = file.GetColor();
    for (auto *v : {&lines, &triangles}) {
      if (v->empty())
        continue;
      LimitStyle style;
      style.mode = v == &lines ? GL_LINES : GL_TRIANGLES;
      style.count = GLsizei(v->size());
      style.color[0] = c.red / 255.f;
      style.color[1] = c.green / 255.f;
      style.color[2] = c.blue / 255.f;
      style.color[3] = c.alpha / 255.f;
      style.width = std::max(f.GetPenWidth(), 1u);
      glGenBuffers(1, &style.buffer);
      glBindBuffer(GL_ARRAY_BUFFER, style.buffer);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v->size() * sizeof(FloatPoint2D)),
                   v->data(), GL_STATIC_DRAW);
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      styles.push_back(style);
    }
  }
  return styles;
}

void
DrawLimit(const std::vector<LimitStyle> &styles)
{
  OpenGL::solid_shader.Use();
  glEnableVertexAttribArray(OpenGL::ATTRIB_POSITION);
  for (const LimitStyle &s : styles) {
    glVertexAttrib4f(OpenGL::ATTRIB_COLOR, s.color[0], s.color[1], s.color[2],
                     s.color[3]);
    glLineWidth(GLfloat(s.width));
    const bool blend = s.color[3] < 0.99f;
    if (blend)
      OpenGL::EnableAlphaBlend();
    glBindBuffer(GL_ARRAY_BUFFER, s.buffer);
    glVertexAttribPointer(OpenGL::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                          nullptr);
    glDrawArrays(s.mode, 0, s.count);
    if (blend)
      glDisable(GL_BLEND);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableVertexAttribArray(OpenGL::ATTRIB_POSITION);
}

/* The dense topography (4000 roads of 60 points, 400 lakes) drawn by the
   layer renderer (mode 0), by its per-shape path (1: one call per shape
   and part, as before batching) and as its limit (2). */
void
BM_TopographyLayer(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};
  const double map_scale = double(state.range(2));
  const unsigned mode = unsigned(state.range(3));

  static DenseTopography::DenseLayers layers;
  if (layers.store.size() != 2) {
    state.SkipWithError("layers not loaded");
    return;
  }

  WindowProjection view;
  view.SetScreenSize(size);
  view.SetScreenOrigin({int(size.width / 2), int(size.height / 2)});
  view.SetGeoLocation(GeoPoint::FromDegrees(10, 45));
  /* map_scale metres per 60 pixels */
  view.SetScale(60 / map_scale);
  view.UpdateScreenBounds();

  const TopographyLook look;
  TopographyRenderer renderer(layers.store, look);
  for (std::size_t i = 0; i < layers.store.size(); ++i)
    renderer.GetFileRenderer(i).SetBatching(mode == 0);

  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<LimitStyle> limit;
  if (mode == 2)
    limit = MakeTopographyLimit(renderer, layers.store, view);

  std::vector<double> frames;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    if (mode == 2)
      DrawLimit(limit);
    else
      renderer.Draw(canvas, view);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  /* what the last frame covered, to see that all three draw alike */
  std::vector<uint32_t> pixels(std::size_t(size.width) * size.height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GLsizei(size.width), GLsizei(size.height), GL_RGBA,
               GL_UNSIGNED_BYTE, pixels.data());
  state.counters["drawn_px"] = double(std::count_if(
    pixels.begin(), pixels.end(),
    [](uint32_t p) { return (p & 0xffffff) != 0xffffff; }));
  if (const char *dump = std::getenv("MAPFRAMEBENCH_DUMP")) {
    const std::string name = std::string(dump) + "-" + std::to_string(size.width) + "-" + std::to_string(mode) + ".ppm";
    /* a PPM, bottom row first as GL reads it */
    if (FILE *f = std::fopen(name.c_str(), "wb")) {
      std::fprintf(f, "P6 %u %u 255\n", size.width, size.height);
      for (uint32_t px : pixels)
        std::fwrite(&px, 1, 3, f);
      std::fclose(f);
    }
  }
  canvas.End();
  for (const LimitStyle &s : limit)
    glDeleteBuffers(1, &s.buffer);

  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["shapes"] =
    double(renderer.GetFileRenderer(0).GetVisibleShapes().size() +
           renderer.GetFileRenderer(1).GetVisibleShapes().size());
  state.SetLabel(mode == 0 ? "ours" : mode == 1 ? "per shape" : "limit");
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_TopographyLayer)
  ->ArgNames({"w", "h", "scale", "mode"})
  ->Args({800, 480, 20000, 0})->Args({800, 480, 20000, 1})
  ->Args({800, 480, 20000, 2})
  ->Args({800, 480, 8000, 0})->Args({800, 480, 8000, 1})
  ->Args({800, 480, 8000, 2})
  ->Args({1920, 1080, 20000, 0})->Args({1920, 1080, 20000, 1})
  ->Args({1920, 1080, 20000, 2})
  ->Unit(benchmark::kMillisecond);

std::string
DataFile(const char *name)
{
  if (const char *dir = std::getenv("ZEPLOR_SHARED_DATA_DIR"))
    return std::string(dir) + name;
  return std::string(ZEPLOR_SHARED_DATA_DIR) + name;
}

WindowProjection
BenchView(PixelSize size, GeoPoint centre, double half_side)
{
  WindowProjection p;
  p.SetScreenSize(size);
  p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
  p.SetGeoLocation(centre);
  p.SetScaleToRadius(half_side);
  p.UpdateScreenBounds();
  return p;
}

const GeoPoint kTrailCentre(Angle::Degrees(8.0), Angle::Degrees(47.0));

/* 7 hours at one fix a second: thermals drifting east between glides */
TraceRecorder &
GetFullTrace()
{
  static TraceRecorder *recorder = [] {
    auto *r = new TraceRecorder(false);
    ContestSettings settings;
    settings.SetDefaults();
    settings.enable = false;
    DerivedInfo calculated;
    calculated.Reset();
    calculated.flight.flying = true;
    GeoPoint location = kTrailCentre;
    double altitude = 1500;
    for (unsigned t = 0; t < TraceRecorder::FULL_SIZE; ++t) {
      const bool circling = (t / 300) % 2 == 0;
      const Angle heading = circling ? Angle::Degrees(t * 18.)
        : Angle::Degrees(90. + 40 * std::sin(t * 0.001));
      location = GeoVector(circling ? 10 : 35, heading).EndPoint(location);
      if (location.longitude.Degrees() > 8.3)
        location.longitude = Angle::Degrees(7.7);
      const double climb = circling ? 2.5 : -1.2;
      altitude = std::clamp(altitude + climb, 600., 3000.);

      MoreData basic;
      basic.Reset();
      basic.time = 36000 + t;
      basic.time_available.Update(basic.time);
      basic.location = location;
      basic.location_available.Update(basic.time);
      basic.gps_altitude = basic.nav_altitude = altitude;
      basic.gps_altitude_available.Update(basic.time);
      basic.netto_vario = basic.brutto_vario = climb;
      r->Update(settings, basic, calculated);
      r->AddVarioSample(36000 + t, climb + std::sin(t * 0.3));
    }
    return r;
  }();
  return *recorder;
}

void
BM_Trail(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};
  const bool steady = state.range(0) != 0;
  const TraceRecorder &recorder = GetFullTrace();

  TrailLook look;
  look.Initialise(1, true);
  MapSettings::Trail settings;
  settings.SetDefaults();
  settings.type = 1;
  settings.length = 3;

  MoreData basic;
  basic.Reset();
  basic.time = 36000 + TraceRecorder::FULL_SIZE;
  basic.location = kTrailCentre;
  basic.location_available.Update(basic.time);
  DerivedInfo calculated;
  calculated.Reset();

  /* 40 km high: every thermal and glide of the area on the screen */
  const auto view = BenchView(size, GeoPoint(Angle::Degrees(8.0),
                                             Angle::Degrees(47.0)), 20000);
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  auto renderer = std::make_unique<TrailRenderer>(look);
  std::vector<double> frames;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    if (!steady)
      renderer = std::make_unique<TrailRenderer>(look);
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    renderer->Draw(canvas, recorder, view, 0, false, {400, 240}, basic,
                   calculated, settings);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["budget_%"] = 100 * frames[frames.size() / 2] / 16;
  state.counters["points"] = double(renderer->GetVisibleTrace().size());
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_Trail)
  ->ArgNames({"steady"})->Arg(0)->Arg(1)
  ->Unit(benchmark::kMillisecond);

/* ---------------------------------------------------- trail vs limit */

/* the fixes of the B records of an IGC file: time, location, altitude */
struct BenchFix {
  unsigned time;
  GeoPoint location;
  int altitude;
};

std::vector<BenchFix>
ReadIgcFixes(const std::string &path)
{
  std::vector<BenchFix> fixes;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.size() < 35 || line[0] != 'B')
      continue;
    auto num = [&](std::size_t at, std::size_t n) {
      return std::atoi(line.substr(at, n).c_str());
    };
    double lat = num(7, 2) + num(9, 5) / 60000.;
    if (line[14] == 'S')
      lat = -lat;
    double lon = num(15, 3) + num(18, 5) / 60000.;
    if (line[23] == 'W')
      lon = -lon;
    fixes.push_back({unsigned(num(1, 2) * 3600 + num(3, 2) * 60 + num(5, 2)),
                     GeoPoint(Angle::Degrees(lon), Angle::Degrees(lat)),
                     num(30, 5)});
  }
  return fixes;
}

/* the flight of 654G6NG1.IGC in a recorder up to @p until (seconds of
   the day; all of it by default), with its last fix and the locations of
   the fixes before it */
struct IgcTrail {
  TraceRecorder recorder{false};
  BenchFix last{};
  std::vector<GeoPoint> track;

  explicit IgcTrail(unsigned until = ~0u) {
    const auto fixes = ReadIgcFixes(DataFile("/igc/654G6NG1.IGC"));
    ContestSettings contest;
    contest.SetDefaults();
    contest.enable = false;
    DerivedInfo calculated;
    calculated.Reset();
    calculated.flight.flying = true;
    for (std::size_t i = 1; i < fixes.size(); ++i) {
      const auto &f = fixes[i];
      if (f.time > until)
        break;
      if (f.time <= fixes[i - 1].time)
        continue;
      const double vario = double(f.altitude - fixes[i - 1].altitude) /
        (f.time - fixes[i - 1].time);
      MoreData basic;
      basic.Reset();
      basic.time = f.time;
      basic.time_available.Update(f.time);
      basic.location = f.location;
      basic.location_available.Update(f.time);
      basic.gps_altitude = basic.nav_altitude = f.altitude;
      basic.gps_altitude_available.Update(f.time);
      basic.netto_vario = basic.brutto_vario = vario;
      recorder.Update(contest, basic, calculated);
      recorder.AddVarioSample(f.time, vario);
      last = f;
      track.push_back(f.location);
    }
  }
};

/* The trail of the IGC flight (the last two hours, vario colours; a
   ribbon with round joins at the smaller scale, lines at the larger):
   drawn by the renderer (mode 0), by its path of one call per colour run
   (1), and as its limit (2): the segments between the trail's screen
   points in their colours and the base pen, in one call.  Moving: as in
   flight, every frame has another view, its centre a step further along
   the track of the last fixes (the flight up to 18:50, in the air), and
   the limit draws the screen points of that view; standing, every frame
   has the view of the last, which the renderer draws again from the
   calls it kept.  "cpu_ms" is the main thread's CPU time per frame,
   "draw_ms" the driver's share of it in the draw calls. */
void
TrailLayer(benchmark::State &state, bool moving)
{
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};
  const double map_scale = double(state.range(2));
  const unsigned mode = unsigned(state.range(3));

  static IgcTrail landed;
  static IgcTrail flying{18 * 3600 + 50 * 60};
  const IgcTrail &igc = moving ? flying : landed;
  /* the views of one cycle, a fix apart */
  constexpr std::size_t kSteps = 64;
  if (igc.last.time == 0 || igc.track.size() < kSteps) {
    state.SkipWithError("flight not loaded");
    return;
  }

  TrailLook look;
  look.Initialise(0, true);
  MapSettings::Trail settings;
  settings.SetDefaults();
  settings.type = 0;
  settings.length = 2;

  MoreData basic;
  basic.Reset();
  basic.time = igc.last.time;
  basic.location = igc.last.location;
  basic.location_available.Update(basic.time);
  DerivedInfo calculated;
  calculated.Reset();

  auto view_at = [&](std::size_t step) {
    WindowProjection view;
    view.SetScreenSize(size);
    view.SetScreenOrigin({int(size.width / 2), int(size.height / 2)});
    view.SetGeoLocation(moving
                        ? igc.track[igc.track.size() - kSteps + step]
                        : igc.last.location);
    view.SetScaleToRadius(map_scale);
    view.UpdateScreenBounds();
    return view;
  };
  std::vector<WindowProjection> views;
  for (std::size_t k = 0; k < (moving ? kSteps : 1); ++k)
    views.push_back(view_at(k));
  const double earliest = igc.last.time - 7200.;

  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  TrailRenderer renderer(look);
  renderer.SetBatching(mode == 0);

  /* the limit: every segment of the screen points, one call per view */
  struct LimitLines {
    std::vector<BulkPixelPoint> points;
    std::vector<float> colours;
  };
  std::vector<LimitLines> limits;
  if (mode == 2)
    for (const auto &view : views) {
      renderer.Draw(canvas, igc.recorder, view, earliest, false,
                    view.GeoToScreen(igc.last.location), basic, calculated,
                    settings);
      const auto ramp =
        TrailColourRamp::FromTrace(renderer.GetVisibleTrace(), false);
      const auto &sp = renderer.GetScreenPoints();
      LimitLines &l = limits.emplace_back();
      for (std::size_t k = 1; k < sp.size(); ++k) {
        const Color c = look.colors[ramp.Index(sp[k].value)];
        for (const PixelPoint &p : {sp[k - 1].point, sp[k].point}) {
          l.points.push_back({std::int16_t(std::clamp(p.x, -32768, 32767)),
                              std::int16_t(std::clamp(p.y, -32768, 32767))});
          l.colours.insert(l.colours.end(),
                           {c.Red(), c.Green(), c.Blue(), c.Alpha()});
        }
      }
    }

  std::vector<double> frames, cpu, draws;
  std::size_t frame = 0;
  const unsigned built0 = renderer.GetCounters().segments_built;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  const unsigned long vertices0 = GLCallCount::draw_vertices;
  for (auto _ : state) {
    const std::size_t k = frame++ % views.size();
    const WindowProjection &view = views[k];
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    const double cpu0 = GLCallCount::ThreadCpuMs();
    const double draw0 = GLCallCount::draw_ms;
    if (mode == 2) {
      const LimitLines &l = limits[k];
      glLineWidth(GLfloat(look.trail_pens[0].width));
      glEnableVertexAttribArray(OpenGL::ATTRIB_COLOR);
      glVertexAttribPointer(OpenGL::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0,
                            l.colours.data());
      {
        const OpenGL::ScopeVertexPointer vp(l.points.data());
        glDrawArrays(GL_LINES, 0, GLsizei(l.points.size()));
      }
      glDisableVertexAttribArray(OpenGL::ATTRIB_COLOR);
    } else
      renderer.Draw(canvas, igc.recorder, view, earliest, false,
                    view.GeoToScreen(igc.last.location), basic, calculated,
                    settings);
    draws.push_back(GLCallCount::draw_ms - draw0);
    glFinish();
    cpu.push_back(GLCallCount::ThreadCpuMs() - cpu0);
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  std::sort(cpu.begin(), cpu.end());
  std::sort(draws.begin(), draws.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["cpu_ms"] = cpu[cpu.size() / 2];
  state.counters["draw_ms"] = draws[draws.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["vertices/frame"] =
    double(GLCallCount::draw_vertices - vertices0) / double(state.iterations());
  state.counters["points"] = double(renderer.GetScreenPoints().size());
  state.counters["built/frame"] =
    double(renderer.GetCounters().segments_built - built0) /
    double(state.iterations());
  state.SetLabel(mode == 0 ? "ours" : mode == 1 ? "per run" : "limit");
}

void
BM_TrailLayer(benchmark::State &state)
try {
  TrailLayer(state, false);
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}

void
BM_TrailLayerMoving(benchmark::State &state)
try {
  TrailLayer(state, true);
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}

void
TrailLayerArgs(benchmark::internal::Benchmark *b)
{
  b->ArgNames({"w", "h", "scale", "mode"});
  for (const auto &[w, h] : {std::pair{800, 480}, std::pair{1920, 1080}})
    for (const int scale : {10000, 40000})
      for (const int mode : {0, 1, 2})
        b->Args({w, h, scale, mode});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TrailLayer)->Apply(TrailLayerArgs);
BENCHMARK(BM_TrailLayerMoving)->Apply(TrailLayerArgs);

Airspaces &
GetGermany()
{
  static Airspaces *airspaces = [] {
    auto *a = new Airspaces();
    NullOperationEnvironment env;
    const std::string path = DataFile("/airspace/germany_2026_03.txt");
    ReadAirspaceFileWithProgress(*a, Path(path.c_str()), env);
    a->Optimise();
    return a;
  }();
  return *airspaces;
}

void
BM_Airspace(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};
  const double half_side = double(state.range(0));
  const bool cached = state.range(1) != 0;
  const unsigned fill_mode = unsigned(state.range(2));

  Airspaces &airspaces = GetGermany();
  if (airspaces.IsEmpty()) {
    state.SkipWithError("airspace file not loaded");
    return;
  }

  AirspaceRendererSettings settings;
  settings.SetDefaults();
  settings.fill_mode = std::uint8_t(fill_mode);
  static const Font font;
  AirspaceLook look;
  look.Initialise(settings, font);

  AirspaceRenderer renderer(look);
  renderer.SetAirspaces(&airspaces);
  renderer.ForceOffscreenStencil(cached);

  /* Frankfurt: dense controlled airspace */
  const auto view = BenchView(size, GeoPoint(Angle::Degrees(8.68),
                                             Angle::Degrees(50.11)),
                              half_side);
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    renderer.Draw(canvas, view, settings);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["budget_%"] = 100 * frames[frames.size() / 2] / 16;
  state.counters["renders"] = renderer.GetCounters().renders;
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_Airspace)
  /* the first argument: metres over half the smaller screen side */
  ->ArgNames({"half_side_m", "cached", "fill"})
  ->Args({5000, 0, 0})->Args({5000, 1, 0})
  ->Args({30000, 0, 0})->Args({30000, 1, 0})
  ->Args({150000, 0, 0})->Args({150000, 1, 0})
  ->Args({30000, 0, 1})->Args({30000, 0, 3})
  ->Unit(benchmark::kMillisecond);

/* The limit of a layer's outlines and fills: segments and triangles
   with a colour per vertex, one call each. */
struct LimitGeometry {
  std::vector<BulkPixelPoint> lines, triangles;
  std::vector<float> line_colours, triangle_colours;

  static BulkPixelPoint Bulk(PixelPoint p) noexcept {
    return {std::int16_t(std::clamp(p.x, -32768, 32767)),
            std::int16_t(std::clamp(p.y, -32768, 32767))};
  }

  static void Push(std::vector<float> &v, const Color &c) {
    v.insert(v.end(), {c.Red(), c.Green(), c.Blue(), c.Alpha()});
  }

  /* a closed outline and its fan */
  void AddShape(const std::vector<PixelPoint> &points, const Color &border,
                const Color &fill) {
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i)
      for (const PixelPoint &p : {points[i], points[(i + 1) % n]}) {
        lines.push_back(Bulk(p));
        Push(line_colours, border);
      }
    if (fill.Alpha() <= 0)
      return;
    for (std::size_t i = 1; i + 1 < n; ++i)
      for (const PixelPoint &p : {points[0], points[i], points[i + 1]}) {
        triangles.push_back(Bulk(p));
        Push(triangle_colours, fill);
      }
  }

  void Draw() const {
    glEnableVertexAttribArray(OpenGL::ATTRIB_COLOR);
    if (!triangles.empty()) {
      glVertexAttribPointer(OpenGL::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0,
                            triangle_colours.data());
      const OpenGL::ScopeVertexPointer vp(triangles.data());
      glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size()));
    }
    if (!lines.empty()) {
      glLineWidth(2);
      glVertexAttribPointer(OpenGL::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0,
                            line_colours.data());
      const OpenGL::ScopeVertexPointer vp(lines.data());
      glDrawArrays(GL_LINES, 0, GLsizei(lines.size()));
    }
    glDisableVertexAttribArray(OpenGL::ATTRIB_COLOR);
  }
};

/* Ours (mode 0) and the limit (1) of a layer drawn by @p draw: frame
   times, calls per frame. */
template<typename D>
void
RunLayer(benchmark::State &state, PixelSize size, unsigned mode, D &&draw,
         const LimitGeometry &limit)
{
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames;
  const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    if (mode == 1)
      limit.Draw();
    else
      draw(canvas);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["vertices"] =
    double(limit.lines.size() + limit.triangles.size());
  state.SetLabel(mode == 0 ? "ours" : "limit");
}

/* The German airspace over Frankfurt (default fill mode, drawn
   directly) against its limit: the border of every airspace in range as
   segments in its class colour and its fan in its fill colour, one call
   each (fewer than the real fill needs: its stencil passes are left
   out). */
void
BM_AirspaceLayer(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};
  const double half_side = double(state.range(2));
  const unsigned mode = unsigned(state.range(3));

  Airspaces &airspaces = GetGermany();
  if (airspaces.IsEmpty()) {
    state.SkipWithError("airspace file not loaded");
    return;
  }
  AirspaceRendererSettings settings;
  settings.SetDefaults();
  static const Font font;
  AirspaceLook look;
  look.Initialise(settings, font);
  AirspaceRenderer renderer(look);
  renderer.SetAirspaces(&airspaces);
  renderer.ForceOffscreenStencil(false);

  const auto view = BenchView(size, GeoPoint(Angle::Degrees(8.68),
                                             Angle::Degrees(50.11)),
                              half_side);
  LimitGeometry limit;
  std::vector<PixelPoint> screen;
  airspaces.QueryWithinRange(view.GetGeoScreenCenter(),
                             view.GetScreenDistanceMeters(),
                             [&](const auto &a) {
    const AbstractAirspace &as = a.GetAirspace();
    const auto &entry = look.classes[GetAirspaceEntryIndex(as, settings)];
    screen.clear();
    for (const auto &p : as.GetPoints())
      screen.push_back(view.GeoToScreen(p.GetLocation()));
    limit.AddShape(screen, entry.border_pen.color, entry.fill_color);
  });

  RunLayer(state, size, mode, [&](Canvas &canvas) {
    renderer.Draw(canvas, view, settings);
  }, limit);
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_AirspaceLayer)
  ->ArgNames({"w", "h", "half_side_m", "mode"})
  ->Args({800, 480, 30000, 0})->Args({800, 480, 30000, 1})
  ->Args({800, 480, 150000, 0})->Args({800, 480, 150000, 1})
  ->Args({1920, 1080, 30000, 0})->Args({1920, 1080, 30000, 1})
  ->Unit(benchmark::kMillisecond);

/* the task declared in 654G6NG1.IGC, active in a task manager */
struct DeclaredTask {
  TaskBehaviour behaviour;
  Waypoints db;
  std::unique_ptr<OrderedTask> task;
  std::unique_ptr<TaskManager> manager;
  std::unique_ptr<ProtectedTaskManager> protected_manager;

  DeclaredTask() {
    behaviour.SetDefaults();
    const std::string path = DataFile("/igc/654G6NG1.IGC");
    task = LoadIGCTask(Path(path.c_str()), behaviour);
    if (task == nullptr)
      return;
    manager = std::make_unique<TaskManager>(behaviour, db);
    manager->Commit(*task);
    protected_manager =
      std::make_unique<ProtectedTaskManager>(*manager, behaviour);
  }
};

/* The declared task of the IGC flight (legs, zones, the bearing to the
   active point) against its limit: the legs and every zone's boundary
   as segments and the zones' fans, one call each. */
void
BM_TaskLayer(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};
  const double half_side = double(state.range(2));
  const unsigned mode = unsigned(state.range(3));

  static DeclaredTask declared;
  if (declared.task == nullptr || declared.task->TaskSize() < 2) {
    state.SkipWithError("no declared task");
    return;
  }
  const OrderedTask &task = *declared.task;

  TaskLook look;
  look.Initialise();
  AirspaceRendererSettings airspace_settings;
  airspace_settings.SetDefaults();
  static const Font font;
  AirspaceLook airspace_look;
  airspace_look.Initialise(airspace_settings, font);

  /* the first turn point in the middle */
  const GeoPoint centre = task.GetPoint(1)->GetLocation();
  const auto view = BenchView(size, centre, half_side);
  DerivedInfo calculated;
  calculated.Reset();
  const MapTaskContext context{look, airspace_look, centre, false};

  LimitGeometry limit;
  std::vector<PixelPoint> screen;
  for (unsigned i = 0; i < task.TaskSize(); ++i) {
    const auto &point = *task.GetPoint(i);
    screen.clear();
    for (const GeoPoint &p : point.GetObservationZone().GetBoundary())
      screen.push_back(view.GeoToScreen(p));
    limit.AddShape(screen, COLOR_BLACK, Color(255, 255, 0, 64));
    if (i > 0)
      for (const GeoPoint &p : {task.GetPoint(i - 1)->GetLocation(),
                                point.GetLocation()}) {
        limit.lines.push_back(LimitGeometry::Bulk(view.GeoToScreen(p)));
        LimitGeometry::Push(limit.line_colours, COLOR_BLACK);
      }
  }

  RunLayer(state, size, mode, [&](Canvas &canvas) {
    DrawMapTask(canvas, view, context, *declared.protected_manager,
                calculated);
  }, limit);
  state.counters["points"] = task.TaskSize();
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_TaskLayer)
  ->ArgNames({"w", "h", "half_side_m", "mode"})
  ->Args({800, 480, 20000, 0})->Args({800, 480, 20000, 1})
  ->Args({800, 480, 200000, 0})->Args({800, 480, 200000, 1})
  ->Args({1920, 1080, 200000, 0})->Args({1920, 1080, 200000, 1})
  ->Unit(benchmark::kMillisecond);

Waypoints &GetCupWaypoints();

/* Full frames over Germany: the map window with the German airspace,
   the waypoints of cu20.cup and the declared task of 654G6NG1.IGC, and
   the flight's trail of the last two hours drawn into the same frame,
   the view following the flight 20 fixes a frame at 20 km map scale:
   median, 95th percentile and maximum. */
void
BM_FullFrame(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};

  static IgcTrail igc;
  static DeclaredTask declared;
  Airspaces &airspaces = GetGermany();
  if (igc.last.time == 0 || declared.task == nullptr || airspaces.IsEmpty()) {
    state.SkipWithError("flight, task or airspace not loaded");
    return;
  }
  static const auto fixes = ReadIgcFixes(DataFile("/igc/654G6NG1.IGC"));

  MapWindow map(kTopographyLook);
  map.SetAirspaces(&airspaces);
  map.SetWaypoints(&GetCupWaypoints());
  map.SetTask(declared.protected_manager.get());

  TrailLook trail_look;
  trail_look.Initialise(0, true);
  MapSettings::Trail trail_settings;
  trail_settings.SetDefaults();
  trail_settings.type = 0;
  trail_settings.length = 2;
  TrailRenderer trail(trail_look);

  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames;
  std::map<std::string, double> stages;
  std::vector<std::pair<std::string, double>> frame_stages;
  unsigned i = 0;
  const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    const BenchFix &f = fixes[(i++ * 20) % fixes.size()];
    MoreData basic;
    basic.Reset();
    basic.time = f.time;
    basic.time_available.Update(f.time);
    basic.location = f.location;
    basic.location_available.Update(f.time);
    basic.gps_altitude = basic.nav_altitude = f.altitude;
    basic.gps_altitude_available.Update(f.time);
    DerivedInfo calculated;
    calculated.Reset();
    map.GetBlackboard().ReadBlackboard(basic, calculated);

    MapWindowProjection &p = map.SetVisibleProjection();
    p.SetScreenSize(size);
    p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
    p.SetMapScale(20000);
    p.SetScreenAngle(Angle::Zero());
    p.SetGeoLocation(f.location);
    p.UpdateScreenBounds();

    const auto start = ScreenStopWatch::Now();
    map.Render(canvas, canvas.GetRect());
    const auto rendered = ScreenStopWatch::Now();
    trail.Draw(canvas, igc.recorder, p, f.time - 7200., false,
               p.GeoToScreen(f.location), basic, calculated, trail_settings);
    const auto trailed = ScreenStopWatch::Now();
    glFinish();
    const auto end = ScreenStopWatch::Now();
    frames.push_back((end - start) / 1e6);

    const ScreenStopWatch &w = map.GetStopWatch();
    for (unsigned m = 0; m < w.GetMarkerCount(); ++m) {
      const auto stop = m + 1 < w.GetMarkerCount()
        ? w.GetMarker(m + 1).time : rendered;
      stages[w.GetMarker(m).name] += (stop - w.GetMarker(m).time) / 1e6;
    }
    stages["Trail"] += (trailed - rendered) / 1e6;
    stages["GLFinish"] += (end - trailed) / 1e6;

    /* the frame's longest stage, for the dump */
    double longest = (end - trailed) / 1e6;
    std::string longest_name = "GLFinish";
    for (unsigned m = 0; m < w.GetMarkerCount(); ++m) {
      const auto stop = m + 1 < w.GetMarkerCount()
        ? w.GetMarker(m + 1).time : rendered;
      if ((stop - w.GetMarker(m).time) / 1e6 > longest) {
        longest = (stop - w.GetMarker(m).time) / 1e6;
        longest_name = w.GetMarker(m).name;
      }
    }
    frame_stages.emplace_back(longest_name, longest);
  }
  canvas.End();

  if (const char *dump = std::getenv("MAPFRAMEBENCH_DUMP")) {
    std::ofstream f(std::string(dump) + "-full-" +
                    std::to_string(size.width) + ".txt");
    for (std::size_t k = 0; k < frames.size(); ++k)
      f << frames[k] << ' ' << frame_stages[k].first << ' '
        << frame_stages[k].second << '\n';
  }

  std::sort(frames.begin(), frames.end());
  const double median = frames[frames.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = frames[std::min(frames.size() - 1,
                                             frames.size() * 95 / 100)];
  state.counters["max_ms"] = frames.back();
  state.counters["max/median"] = frames.back() / median;
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  double total = 0;
  for (const auto &[name, ms] : stages)
    total += ms;
  for (const auto &[name, ms] : stages)
    if (total > 0 && ms / total >= 0.02)
      state.counters[name + "_%"] = 100 * ms / total;
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_FullFrame)
  ->ArgNames({"w", "h"})
  ->Args({800, 480})->Args({1920, 1080})
  ->Unit(benchmark::kMillisecond);

void
BM_PaddingBand(benchmark::State &state)
{
  /* a star of 64,000 points: concave everywhere */
  std::vector<BulkPixelPoint> polygon;
  const unsigned n = 64000;
  for (unsigned i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = 200 + ((i % 2) ? 20 : 0);
    polygon.push_back({std::int16_t(std::lround(400 + r * std::cos(a))),
                       std::int16_t(std::lround(240 + r * std::sin(a)))});
  }
  std::vector<FloatPoint2D> band;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    BuildPaddingBand(polygon.data(), polygon.size(), 10, band);
    benchmark::DoNotOptimize(band.data());
  }
  state.counters["vertices"] = double(band.size());
}
BENCHMARK(BM_PaddingBand)->Unit(benchmark::kMillisecond);

const GeoPoint kWaypointCentre(Angle::Degrees(11.0), Angle::Degrees(47.5));

/* 10,000 landables (airports and fields) on a 100 × 100 grid of 2.5 km */
Waypoints &
GetManyWaypoints()
{
  static Waypoints *waypoints = [] {
    auto *db = new Waypoints();
    for (unsigned i = 0; i < 10000; ++i) {
      const GeoPoint row = FindLatitudeLongitude(
        kWaypointCentre, Angle::Degrees(0), (int(i / 100) - 50) * 2500.);
      Waypoint w(FindLatitudeLongitude(row, Angle::Degrees(90),
                                       (int(i % 100) - 50) * 2500.));
      w.type = i % 3 == 0 ? Waypoint::Type::Airport : Waypoint::Type::Landable;
      w.name = "Field " + std::to_string(i);
      w.SetElevation(400 + (i % 7) * 100);
      db->Append(std::move(w));
    }
    db->Optimise();
    return db;
  }();
  return *waypoints;
}

void
BM_WaypointFrame(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};

  static const Font font;
  MapSettings map_settings;
  map_settings.SetDefaults();
  /* 0: the default vector landables; 1: the bitmaps */
  map_settings.waypoint.vector_landable_rendering = state.range(0) == 0;
  WaypointLook look;
  look.Initialise(map_settings.waypoint, font, font);
  ComputerSettings computer;
  computer.SetDefaults();
  computer.polar.glide_polar_task = GlidePolar(1);

  MoreData basic;
  basic.Reset();
  basic.location = kWaypointCentre;
  basic.location_available.Update(1);
  basic.nav_altitude = basic.gps_altitude = 2500;
  basic.gps_altitude_available.Update(1);
  DerivedInfo calculated;
  calculated.Reset();

  WindowProjection view;
  view.SetScreenSize(size);
  view.SetScreenOrigin({400, 240});
  view.SetGeoLocation(kWaypointCentre);
  /* 20 km map scale: an eighth of the smaller side */
  view.SetScale(60. / 20000);
  view.UpdateScreenBounds();

  WaypointRenderer renderer(&GetManyWaypoints(), look);
  WaypointLabelList labels(-2, -2, 806, 482);
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    renderer.Render(canvas, view, map_settings.waypoint, computer.polar,
                    computer.task, basic, calculated, nullptr, nullptr,
                    labels);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["budget_%"] = 100 * frames[frames.size() / 2] / 16;
  state.counters["visible"] = double(renderer.GetVisible().size());
  state.counters["labels"] = double(labels.GetLabels().size());
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_WaypointFrame)
  ->ArgNames({"bitmaps"})->Arg(0)->Arg(1)
  ->Unit(benchmark::kMillisecond);

/* ------------------------------------------------ waypoints vs limit */

/* the 1887 points of cu20.cup */
Waypoints &
GetCupWaypoints()
{
  static Waypoints *waypoints = [] {
    auto *db = new Waypoints();
    NullOperationEnvironment env;
    const std::string path = DataFile("/waypoints/cu20.cup");
    ReadWaypointFile(Path(path.c_str()), *db,
                     WaypointFactory(Waypoint::Origin::Primary), env);
    db->Optimise();
    return db;
  }();
  return *waypoints;
}

/* The waypoint layer's icons (vector landables) and then its labels:
   the points of cu20.cup over south-west France (data 0) or the 10,000
   landables of the grid (1) at 20 km map scale, drawn by the renderer
   (mode 0), by its path of one call per shape (1), and as its limit
   (2): the same vertices and colours, all fills in one call and all
   outlines in another, their order ignored (bitmap icons one call
   each, as in every mode).  "label_ms" and "label_calls" are the labels
   placed and drawn after the icons. */
void
BM_WaypointLayer(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};
  const bool grid = state.range(2) != 0;
  const unsigned mode = unsigned(state.range(3));

  Waypoints &db = grid ? GetManyWaypoints() : GetCupWaypoints();
  if (db.IsEmpty()) {
    state.SkipWithError("waypoint file not loaded");
    return;
  }
  const GeoPoint centre = grid ? kWaypointCentre
    : GeoPoint(Angle::Degrees(0.8), Angle::Degrees(43.7));

  InitialiseFonts();
  Font font;
  font.Load(FontDescription(12));
  Font bold;
  bold.Load(FontDescription(12, true));
  MapSettings map_settings;
  map_settings.SetDefaults();
  map_settings.waypoint.vector_landable_rendering = true;
  WaypointLook look;
  look.Initialise(map_settings.waypoint, font, bold);
  ComputerSettings computer;
  computer.SetDefaults();
  computer.polar.glide_polar_task = GlidePolar(1);

  MoreData basic;
  basic.Reset();
  basic.location = centre;
  basic.location_available.Update(1);
  basic.nav_altitude = basic.gps_altitude = 1500;
  basic.gps_altitude_available.Update(1);
  DerivedInfo calculated;
  calculated.Reset();

  const auto view = BenchView(size, centre, 20000);
  WaypointRenderer renderer(&db, look);
  renderer.SetBatching(mode != 1);
  renderer.GetIconBatch().SetMergeAll(mode == 2);
  WaypointLabelList labels(-2, -2, int(size.width) + 2,
                           int(size.height) + 2);
  LabelBlock block;
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames, label_frames;
  unsigned long calls = 0, label_calls = 0;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const unsigned long c0 = GLCallCount::draw_calls;
    const auto start = ScreenStopWatch::Now();
    renderer.Render(canvas, view, map_settings.waypoint, computer.polar,
                    computer.task, basic, calculated, nullptr, nullptr,
                    labels);
    glFinish();
    const auto icons_done = ScreenStopWatch::Now();
    const unsigned long c1 = GLCallCount::draw_calls;
    block.Reset();
    DrawWaypointLabels(canvas, look, PixelRect{size}, labels, block);
    glFinish();
    frames.push_back((icons_done - start) / 1e6);
    label_frames.push_back((ScreenStopWatch::Now() - icons_done) / 1e6);
    calls += c1 - c0;
    label_calls += GLCallCount::draw_calls - c1;
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  std::sort(label_frames.begin(), label_frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] = double(calls) / double(state.iterations());
  state.counters["label_ms"] = label_frames[label_frames.size() / 2];
  state.counters["label_calls"] =
    double(label_calls) / double(state.iterations());
  state.counters["visible"] = double(renderer.GetVisible().size());
  state.SetLabel(mode == 0 ? "ours" : mode == 1 ? "per shape" : "limit");
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_WaypointLayer)
  ->ArgNames({"w", "h", "grid", "mode"})
  ->Args({800, 480, 0, 0})->Args({800, 480, 0, 1})->Args({800, 480, 0, 2})
  ->Args({1920, 1080, 0, 0})->Args({1920, 1080, 0, 1})
  ->Args({1920, 1080, 0, 2})
  ->Args({800, 480, 1, 0})->Args({800, 480, 1, 1})->Args({800, 480, 1, 2})
  ->Args({1920, 1080, 1, 0})->Args({1920, 1080, 1, 1})
  ->Args({1920, 1080, 1, 2})
  ->Unit(benchmark::kMillisecond);

/* The waypoint labels of cu20.cup over south-west France at 60 km map
   scale (the renderer's own styles and fonts), placed through the label
   block and drawn by the layer (mode 0), one label at a time (1), and
   as their limit (2): the same boxes (as rectangles), outlines and text
   quads from one texture, one call each, placed beforehand. */
void
BM_WaypointLabelLayer(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};
  const unsigned mode = unsigned(state.range(2));

  Waypoints &db = GetCupWaypoints();
  if (db.IsEmpty()) {
    state.SkipWithError("waypoint file not loaded");
    return;
  }
  const GeoPoint centre(Angle::Degrees(0.8), Angle::Degrees(43.7));

  InitialiseFonts();
  Font font;
  font.Load(FontDescription(12));
  Font bold;
  bold.Load(FontDescription(12, true));
  MapSettings map_settings;
  map_settings.SetDefaults();
  map_settings.waypoint.vector_landable_rendering = true;
  WaypointLook look;
  look.Initialise(map_settings.waypoint, font, bold);
  ComputerSettings computer;
  computer.SetDefaults();
  computer.polar.glide_polar_task = GlidePolar(1);
  MoreData basic;
  basic.Reset();
  basic.location = centre;
  basic.location_available.Update(1);
  basic.nav_altitude = basic.gps_altitude = 1500;
  basic.gps_altitude_available.Update(1);
  DerivedInfo calculated;
  calculated.Reset();

  const auto view = BenchView(size, centre, 60000);
  WaypointRenderer renderer(&db, look);
  WaypointLabelList labels(-2, -2, int(size.width) + 2,
                           int(size.height) + 2);
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  renderer.Render(canvas, view, map_settings.waypoint, computer.polar,
                  computer.task, basic, calculated, nullptr, nullptr, labels);

  /* the limit: every label the block passes, its box, outline and text */
  std::vector<BulkPixelPoint> boxes, outlines, quads;
  std::vector<GLfloat> texcoords;
  {
    LabelBlock block;
    for (const auto &label : labels.GetLabels()) {
      const Font &f = (label.style & WaypointLabelStyle::BOLD) ? bold : font;
      canvas.Select(f);
      TextInBoxMode m;
      m.shape = label.style & WaypointLabelStyle::STYLE_MASK;
      m.vertical = TextInBoxMode::BELOW;
      m.move_in_view = (label.style & WaypointLabelStyle::KEEP_INSIDE) != 0;
      const std::string_view text = TextInBoxText(label.name);
      const PixelSize ts = canvas.CalcTextSize(text);
      const auto [box, point] = PlaceTextInBox(ts, {label.x, label.y}, m,
                                               PixelRect{size},
                                               Layout::text_padding);
      if (!block.Check(box))
        continue;
      auto bulk = [](int x, int y) {
        return BulkPixelPoint{std::int16_t(std::clamp(x, -32768, 32767)),
                              std::int16_t(std::clamp(y, -32768, 32767))};
      };
      const BulkPixelPoint lt = bulk(box.left, box.top),
        rt = bulk(box.right, box.top), lb = bulk(box.left, box.bottom),
        rb = bulk(box.right, box.bottom);
      boxes.insert(boxes.end(), {lt, rt, lb, lb, rt, rb});
      outlines.insert(outlines.end(), {lt, rt, rt, rb, rb, lb, lb, lt});
      const auto entry = TextAtlas::Get(f, text);
      if (!entry)
        continue;
      const BulkPixelPoint a = bulk(point.x, point.y),
        b = bulk(point.x + entry->GetWidth(), point.y),
        c = bulk(point.x, point.y + entry->GetHeight()),
        d = bulk(point.x + entry->GetWidth(), point.y + entry->GetHeight());
      quads.insert(quads.end(), {a, b, c, c, b, d});
      const float k = 1.f / float(TextAtlas::SIZE);
      const float u0 = entry->left * k, u1 = entry->right * k,
        v0 = entry->top * k, v1 = entry->bottom * k;
      texcoords.insert(texcoords.end(),
                       {u0, v0, u1, v0, u0, v1, u0, v1, u1, v0, u1, v1});
    }
  }

  LabelBlock block;
  std::vector<double> frames;
  const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    if (mode == 2) {
      OpenGL::EnableAlphaBlend();
      OpenGL::SetColor(Color(255, 255, 255, 160));
      {
        const OpenGL::ScopeVertexPointer vp(boxes.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(boxes.size()));
      }
      OpenGL::ApplyPen(Pen(1, Color(0, 0, 0, 160)));
      {
        const OpenGL::ScopeVertexPointer vp(outlines.data());
        glDrawArrays(GL_LINES, 0, GLsizei(outlines.size()));
      }
      if (const GLTexture *t = TextAtlas::GetTexture()) {
        UseAlphaProgram(COLOR_BLACK);
        t->Bind();
        const OpenGL::ScopeVertexPointer vp(quads.data());
        glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
        glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE,
                              0, texcoords.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size()));
        glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
        OpenGL::solid_shader.Use();
      }
      glDisable(GL_BLEND);
    } else {
      block.Reset();
      DrawWaypointLabels(canvas, look, PixelRect{size}, labels, block,
                         mode == 0);
    }
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["labels"] = double(boxes.size() / 6);
  state.SetLabel(mode == 0 ? "ours" : mode == 1 ? "per label" : "limit");
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_WaypointLabelLayer)
  ->ArgNames({"w", "h", "mode"})
  ->Args({800, 480, 0})->Args({800, 480, 1})->Args({800, 480, 2})
  ->Args({1920, 1080, 0})->Args({1920, 1080, 1})->Args({1920, 1080, 2})
  ->Unit(benchmark::kMillisecond);

/* the part without drawing: query and reachability of 1024 landables */
void
BM_Labels(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};
  const PixelRect screen{size};

  InitialiseFonts();
  Font font;
  font.Load(FontDescription(12));

  /* 1024 labels on a grid denser than they fit: many are rejected */
  std::vector<std::pair<std::string, PixelPoint>> labels;
  for (unsigned i = 0; i < 1024; ++i)
    labels.emplace_back("Field " + std::to_string(i),
                        PixelPoint{int(i % 32) * 25, int(i / 32) * 15});

  LabelBlock block;
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  canvas.Select(font);
  std::vector<double> frames;
  unsigned drawn = 0;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    block.Reset();
    drawn = 0;
    for (const auto &[text, p] : labels) {
      TextInBoxMode mode;
      mode.shape = std::uint8_t(p.x % 7);
      mode.vertical = TextInBoxMode::BELOW;
      mode.move_in_view = 1;
      if (TextInBox(canvas, text.c_str(), p, mode, screen, &block))
        ++drawn;
    }
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  const double median = frames[frames.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["us_per_label"] = median * 1000 / labels.size();
  state.counters["budget_%"] = 100 * median / 16;
  state.counters["drawn"] = drawn;
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_Labels)->Unit(benchmark::kMillisecond);

void
BM_GlueMisc(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};

  InitialiseFonts();
  Font font;
  font.Load(FontDescription(12, true));
  FinalGlideBarLook bar_look;
  bar_look.Initialise(font);
  VarioBarLook vario_look;
  vario_look.Initialise(font);
  TaskLook task_look;
  task_look.Initialise();

  DerivedInfo calculated;
  calculated.Reset();
  calculated.task_stats.task_valid = true;
  auto &total = calculated.task_stats.total;
  total.solution_remaining.Reset();
  total.solution_remaining.validity = GlideResult::Validity::Valid;
  total.solution_remaining.altitude_difference = 320;
  total.solution_mc0 = total.solution_remaining;
  total.solution_mc0.altitude_difference = 900;
  calculated.terrain_warning_location = kWaypointCentre;
  calculated.average = 1.4;
  MoreData basic;
  basic.Reset();
  basic.brutto_vario = 3.2;
  GlideSettings glide;
  glide.SetDefaults();
  const GlidePolar polar(1.5);

  WindowProjection view;
  view.SetScreenSize(size);
  view.SetScreenOrigin({400, 240});
  view.SetGeoLocation(kWaypointCentre);
  view.SetScale(60. / 5000);
  view.UpdateScreenBounds();

  const MapLayoutRects rects =
    CalculateMapLayout(PixelRect{size}, 2, 0, 0);
  MapStatusLine line;
  line.auto_zoom = true;
  line.simulator = true;
  line.web_map_zoom = 12;

  const FinalGlideBarRenderer bar(bar_look, task_look);
  const VarioBarRenderer vario(vario_look);
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    bar.Draw(canvas, rects.bottom, calculated, glide, true);
    vario.Draw(canvas, rects.bottom, basic, calculated, polar);
    canvas.Select(font);
    DrawMapStatusLine(canvas, view, rects.bottom, line);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["budget_%"] = 100 * frames[frames.size() / 2] / 16;
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_GlueMisc)->Unit(benchmark::kMillisecond);

void
BM_Traffic(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};

  InitialiseFonts();
  Font font;
  font.Load(FontDescription(12));
  TrafficLook look;
  look.Initialise(font);

  /* 89 targets around the aircraft, as many as a list holds, and 30
     that left it a moment ago */
  TrafficList live, gone;
  live.Clear();
  gone.Clear();
  auto fill = [](TrafficList &list, unsigned n, unsigned first, double r) {
    for (unsigned i = 0; i < n; ++i) {
      FlarmTraffic *t = list.AllocateTraffic();
      if (t == nullptr)
        break;
      t->Clear(FlarmId(0x100000 + first + i));
      t->valid.Update(100);
      const double a = i * 0.7;
      t->relative_north = r * (0.2 + 0.8 * (i % 10) / 10.) * std::cos(a);
      t->relative_east = r * (0.2 + 0.8 * (i % 10) / 10.) * std::sin(a);
      t->relative_altitude = std::int16_t(int(i % 7) * 40 - 120);
      t->alarm_level = std::uint8_t(i % 5 == 0 ? 1 : 0);
      t->track = std::int16_t(i * 280 % 25736);
      t->name = ("G" + std::to_string(first + i)).c_str();
      t->climb_rate_avg30s = 0.5 + (i % 4);
      t->climb_rate_avg30s_available = true;
    }
  };
  fill(live, 89, 0, 9000);
  fill(gone, 30, 1000, 6000);
  FadingTraffic fading;
  TrafficList none;
  none.Clear();
  fading.Update(gone, none, 101, [](FlarmId) { return false; });

  WindowProjection view;
  view.SetScreenSize(size);
  view.SetScreenOrigin({400, 240});
  view.SetGeoLocation(kWaypointCentre);
  view.SetScale(size.width / 20000.);
  view.UpdateScreenBounds();

  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames;
  unsigned drawn = 0;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    drawn = DrawMapTraffic(canvas, view, look, {400, 240}, kWaypointCentre,
                           live, fading, 1);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["budget_%"] = 100 * frames[frames.size() / 2] / 16;
  state.counters["targets"] = drawn;
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_Traffic)->Unit(benchmark::kMillisecond);

void
BM_WaypointReach(benchmark::State &state)
{
  ComputerSettings computer;
  computer.SetDefaults();
  computer.polar.glide_polar_task = GlidePolar(1);
  MoreData basic;
  basic.Reset();
  basic.location = kWaypointCentre;
  basic.location_available.Update(1);
  basic.nav_altitude = basic.gps_altitude = 2500;
  basic.gps_altitude_available.Update(1);
  DerivedInfo calculated;
  calculated.Reset();

  WindowProjection view;
  view.SetScreenSize({800, 480});
  view.SetScreenOrigin({400, 240});
  view.SetGeoLocation(kWaypointCentre);
  view.SetScale(60. / 20000);
  view.UpdateScreenBounds();

  const Waypoints &waypoints = GetManyWaypoints();
  VisibleWaypoints visible;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    visible.Clear();
    visible.AddInRange(view, waypoints);
    visible.CalculateReach(basic, calculated, computer.polar, computer.task,
                           nullptr);
    benchmark::DoNotOptimize(visible.begin());
  }
  state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_WaypointReach)->Unit(benchmark::kMillisecond);

void
BM_ReachShading(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};
  const GeoPoint centre(Angle::Degrees(11.0), Angle::Degrees(47.5));

  WindowProjection view;
  view.SetScreenSize(size);
  view.SetScreenOrigin({400, 240});
  view.SetGeoLocation(centre);
  view.SetScale(60. / 5000);
  view.UpdateScreenBounds();

  /* 300 overlapping fans of 41 boundary points around the aircraft */
  const FlatProjection flat(centre);
  std::vector<std::vector<FlatGeoPoint>> fans;
  for (unsigned i = 0; i < 300; ++i) {
    const GeoPoint origin = FindLatitudeLongitude(
      centre, Angle::Degrees(i * 137.5), 500. + 30. * i);
    std::vector<FlatGeoPoint> fan{flat.ProjectInteger(origin)};
    for (unsigned j = 0; j <= 40; ++j)
      fan.push_back(flat.ProjectInteger(FindLatitudeLongitude(
        origin, Angle::Degrees(i * 11. + j * 3.), 4000. + 800 * (j % 3))));
    fans.push_back(std::move(fan));
  }

  const Pen single(2, Color(120, 49, 24)), several(3, Color(120, 49, 24));
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames;
  std::size_t polygons = 0;
  [[maybe_unused]] const unsigned long calls0 = GLCallCount::draw_calls;
  for (auto _ : state) {
    canvas.Clear(Color(0, 120, 0));
    const auto start = ScreenStopWatch::Now();
    ReachCompound compound(flat, view);
    for (const auto &fan : fans)
      compound.AddFan(fan);
    DrawReach(canvas, compound, true, single, several);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
    polygons = compound.GetPolygonCount();
  }
  canvas.End();
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["calls/frame"] =
    double(GLCallCount::draw_calls - calls0) / double(state.iterations());
  state.counters["budget_%"] = 100 * frames[frames.size() / 2] / 16;
  state.counters["polygons"] = double(polygons);
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_ReachShading)->Unit(benchmark::kMillisecond);

/* Map overlays: a full screen of MBTiles tiles read and decoded
   (cold) and from the cache; a 4096 × 4096 picture drawn through its
   grid; a base-map frame decoding its six tiles from the disk cache.
   A cached frame has the 16 ms of a frame, the cold ones the 300 ms
   after which the map logs a slow frame. */

struct OverlayBenchDir {
  std::filesystem::path path = TestUtil::MakeTempDirectory("overlay-bench");
  ~OverlayBenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const GeoPoint kOverlayCentre = GeoPoint::FromDegrees(7.3, 51.3);

WindowProjection
ZoomView(PixelSize size, GeoPoint centre, double zoom)
{
  WindowProjection p;
  p.SetScreenSize(size);
  p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
  p.SetGeoLocation(centre);
  p.SetZoomLevel(zoom);
  p.UpdateScreenBounds();
  return p;
}

void
ReportFrames(benchmark::State &state, const char *what,
             std::vector<double> &frames, double budget_ms)
{
  if (frames.empty())
    return;
  std::sort(frames.begin(), frames.end());
  const double median = frames[frames.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["budget_%"] = 100 * median / budget_ms;
  std::printf("%s: %.2f ms per frame (budget %.0f ms)\n", what, median,
              budget_ms);
}

/* mode 0: a new overlay every frame (reads and decodes), 1: cached */
void
BM_MbTilesScreen(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};
  const bool cached = state.range(0) != 0;

  static OverlayBenchDir dir;
  static const std::string path = [] {
    const std::string p = (dir.path / "screen.mbtiles").string();
    TestUtil::MbTilesWriter w(p);
    w.Begin();
    w.Meta("minzoom", "10").Meta("maxzoom", "10");
    const MbTilesTileKey c = LonLatToTmsTile(kOverlayCentre, 10);
    for (int y = c.y - 4; y <= c.y + 4; ++y)
      for (int x = c.x - 4; x <= c.x + 4; ++x)
        w.Tile(10, x, y, TestUtil::SolidPNG(uint8_t(x * 40), uint8_t(y * 40), 200));
    w.Commit();
    return p;
  }();

  const auto view = ZoomView(size, kOverlayCentre, 10);
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::optional<MbTilesOverlay> overlay;
  overlay.emplace(Path(path.c_str()), "bench");
  overlay->Draw(canvas, view);
  std::vector<double> frames;
  for (auto _ : state) {
    if (!cached) {
      state.PauseTiming();
      overlay.emplace(Path(path.c_str()), "bench");
      state.ResumeTiming();
    }
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    overlay->Draw(canvas, view);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  state.counters["tiles"] = double(overlay->GetLoadedTileCount());
  overlay.reset();
  canvas.End();
  ReportFrames(state, cached ? "MBTiles screen, cached" : "MBTiles screen, cold",
               frames, cached ? 16 : 300);
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_MbTilesScreen)->ArgName("cached")->Arg(0)->Arg(1)
  ->Unit(benchmark::kMillisecond);

/* A 4096² picture over a continent, gridded 32 × 32, viewed at 20 km
   and at 500 km map scale. */
void
BM_GeoPictureGrid(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};

  constexpr unsigned side = 4096;
  std::unique_ptr<uint8_t[]> pixels{new uint8_t[std::size_t(side) * side * 4]};
  for (std::size_t i = 0; i < std::size_t(side) * side; ++i) {
    pixels[4 * i] = uint8_t(i);
    pixels[4 * i + 1] = uint8_t(i >> 12);
    pixels[4 * i + 2] = 128;
    pixels[4 * i + 3] = 160;
  }
  Bitmap bitmap;
  if (!bitmap.Load(UncompressedImage(UncompressedImage::Format::RGBA, side * 4,
                                     side, side, std::move(pixels)))) {
    state.SkipWithError("no texture");
    return;
  }
  const auto d = GeoPoint::FromDegrees;
  MapOverlayBitmap overlay(std::move(bitmap),
                           {d(-10, 60), d(30, 61), d(-9, 35), d(31, 36)}, "grid");
  overlay.SetAlpha(0.7f);

  const auto view = BenchView(size, kOverlayCentre, double(state.range(0)));
  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames;
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    const auto start = ScreenStopWatch::Now();
    overlay.Draw(canvas, view);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
  }
  canvas.End();
  ReportFrames(state, "4096 x 4096 picture, gridded", frames, 16);
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_GeoPictureGrid)->ArgName("half_side_m")->Arg(20000)->Arg(500000)
  ->Unit(benchmark::kMillisecond);

/* The base map's first frame over a full disk cache: six decodes, the
   rest queued (the downloads go nowhere). */
void
BM_BaseMapDecodes(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "MapFrameBench", 1920, 1080))
    return;
  const PixelSize size{800, 480};

  static OverlayBenchDir dir;
  const auto view = ZoomView(size, kOverlayCentre, 12);
  const BaseMapTileSource source = MakeOsmTileSource("http://127.0.0.1:9/{z}/{x}/{y}.png");
  const BaseMap::TileGrid grid =
    BaseMap::GetTileGrid(view.GetScreenBounds(), view.GetWebMapZoom(), source);
  for (BaseMap::TileKey k : grid.keys) {
    char name[64];
    std::snprintf(name, sizeof(name), "%u/%u/%u.png", BaseMap::GetZoom(k),
                  BaseMap::GetX(k), BaseMap::GetY(k));
    const auto file = dir.path / name;
    if (!std::filesystem::exists(file))
      TestUtil::WriteFile(file, TestUtil::SolidPNG(uint8_t(BaseMap::GetX(k) * 50),
                                                   120, 200));
  }

  AsioThread io;
  io.Start();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CurlGlobal *curl = nullptr;
  io.GetEventLoop().InjectCall([&]{ curl = new CurlGlobal(io.GetEventLoop()); });

  BufferCanvas canvas{size, GL_RGBA};
  canvas.Begin();
  std::vector<double> frames;
  std::size_t decoded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto layer = std::make_unique<BaseMap::TileLayer>(
      source, *curl, nullptr, AllocatedPath(dir.path.c_str()));
    canvas.Clear(COLOR_WHITE);
    state.ResumeTiming();
    const auto start = ScreenStopWatch::Now();
    layer->Draw(canvas, view);
    glFinish();
    frames.push_back((ScreenStopWatch::Now() - start) / 1e6);
    state.PauseTiming();
    decoded = layer->GetCachedTileCount();
    layer.reset();
    state.ResumeTiming();
  }
  canvas.End();
  io.GetEventLoop().InjectCall([&]{ delete curl; });
  io.Stop();
  curl_global_cleanup();
  state.counters["decoded"] = double(decoded);
  ReportFrames(state, "base map, 6 decodes from the disk cache", frames, 300);
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_BaseMapDecodes)->Unit(benchmark::kMillisecond);

} // namespace

int
main(int argc, char **argv)
{
  return GLBench::Main(argc, argv);
}
