/* Full map frames rendered into an off-screen buffer over the Cascades
   terrain file, panned and zoomed along a scripted path, at 800 × 480
   and 1920 × 1080, with the terrain coloured on the CPU and through the
   hill-shade shader.  Besides Google Benchmark's mean, each run reports
   the median and 95th percentile of its frames in milliseconds and the
   share of each timed stage.  The GL parts run on Mesa's software
   renderer; without a display the program runs itself under xvfb-run. */

#include "MovingMap/MapWindow.hpp"
#include "Terrain/Display/Topography/TopographyRenderer.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include "GLBench.hpp"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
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
  std::map<std::string, double> stages;
  unsigned i = 0;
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
    for (unsigned m = 0; m < w.GetMarkerCount(); ++m) {
      const auto stop = m + 1 < w.GetMarkerCount()
        ? w.GetMarker(m + 1).time : rendered;
      stages[w.GetMarker(m).name] += (stop - w.GetMarker(m).time) / 1e6;
    }
    stages["GLFinish"] += (end - rendered) / 1e6;
  }
  canvas.End();

  if (frames.empty())
    return;
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p95_ms"] = frames[std::min(frames.size() - 1,
                                             frames.size() * 95 / 100)];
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

} // namespace

int
main(int argc, char **argv)
{
  return GLBench::Main(argc, argv);
}
