/* Terrain and topography drawing per frame: the CPU colouring of a
   height matrix 1.5 times an 800 × 480 screen at quantisation 1 and 2
   (scan and image), the same drawn through the GL texture, and the
   painting of a dense topography layer (4000 lines of 60 points and 400
   lakes).  Each iteration is one frame: the times are in milliseconds
   per frame.  The GL parts run on an
   off-screen canvas of Mesa's software renderer; without a display the
   program runs itself under xvfb-run. */

#include "TerrainDisplay/RasterRenderer.hpp"
#include "TerrainDisplay/TerrainRamps.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Terrain/RasterHeightMap.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Terrain/JPEG2000/MarkerSegment.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Foundation/IO/LineReader.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include "GLBench.hpp"
#include "DenseTopography.hpp"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <shared_mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr unsigned SIZE = 4096, TILE = 256, TILES = SIZE / TILE;
const GeoPoint kCentre = GeoPoint::FromDegrees(10, 45);

/* hills with a few lakes */
int
Height(unsigned x, unsigned y)
{
  const int h = int(900 + 800 * std::sin(x * 0.01) * std::cos(y * 0.013) +
                    (x * 7 + y * 3) % 61);
  return h < 150 ? -31000 : h;
}

struct Raster {
  std::shared_mutex mutex;
  RasterHeightMap map;

  Raster() {
    NullOperationEnvironment env;
    SampleMatrix m;
    m.Create(TILE, TILE);

    using namespace J2kMarker;
    TerrainTileLoader loader(mutex, map.GetTileCache(), true, true, env);
    loader.StartTile(0, SOC);
    loader.StartTile(2, SIZ);
    loader.SetSize(SIZE, SIZE, TILE, TILE, TILES, TILES);
    loader.StartTile(40, COM);
    const std::string comment = "Zeplor 8 12 43 47";
    loader.ProcessComment(comment.data(), comment.size());
    long position = 100;
    for (unsigned t = 0; t < TILES * TILES; ++t, position += 20000) {
      loader.StartTile(position, SOT);
      loader.SetTilePart(t);
      loader.StartTile(position + 12, SOD);
      const unsigned x0 = (t % TILES) * TILE, y0 = (t / TILES) * TILE;
      for (unsigned i = 0; i < TILE; ++i) {
        int32_t *row = m.GetRow(i);
        for (unsigned j = 0; j < TILE; ++j)
          row[j] = Height(x0 + j, y0 + i);
      }
      loader.PutTileData(t, x0, y0, x0 + TILE, y0 + TILE, m);
    }
    loader.StartTile(position, EOC);
    map.UpdateProjection();
  }
};

Raster &
GetRaster()
{
  static Raster raster;
  return raster;
}

WindowProjection
MakeView(GeoPoint centre, double map_scale)
{
  WindowProjection p;
  p.SetScreenSize({800, 480});
  p.SetScreenOrigin({400, 240});
  p.SetGeoLocation(centre);
  /* map_scale metres per eighth of the smaller side */
  p.SetScale(60 / map_scale);
  p.UpdateScreenBounds();
  return p;
}

/* the whole matrix scanned and coloured (shading and 64 m contours) */
void
BM_TerrainGenerateCPU(benchmark::State &state)
{
  Raster &raster = GetRaster();
  RasterRenderer r;
  r.SetGPUAllowed(false);
  r.FixQuantisation(unsigned(state.range(0)));
  r.ColorTable(GetTerrainRamp(0));
  r.SetContourInterval(64, 1);
  const auto view = MakeView(kCentre, 5000);

  const std::shared_lock lock{raster.mutex};
  for (auto _ : state) {
    r.ScanMap(raster.map, view, true);
    r.GenerateImage(true, 4, 65, 192, Angle::Degrees(-45));
    benchmark::DoNotOptimize(r.GetImage().data());
  }
  state.counters["cells"] = double(r.GetMatrix().GetWidth()) * r.GetMatrix().GetHeight();
}
BENCHMARK(BM_TerrainGenerateCPU)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

/* ---------------------------------------------------------------- GL */

/* a frame of terrain on the CPU path or on the shader: scan, image,
   upload, draw */
void
BM_TerrainDraw(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "TerrainRenderBench", 800, 480))
    return;

  const bool gpu = state.range(1) != 0;
  if (gpu && !OpenGL::hillshade_shader.IsDefined()) {
    state.SkipWithError("no hill-shade shader");
    return;
  }

  Raster &raster = GetRaster();
  RasterRenderer r;
  r.SetGPUAllowed(gpu);
  r.FixQuantisation(unsigned(state.range(0)));
  r.ColorTable(GetTerrainRamp(0));
  r.SetContourInterval(64, 1);
  const auto view = MakeView(kCentre, 5000);

  BufferCanvas canvas{{800, 480}, GL_RGBA};
  canvas.Begin();
  for (auto _ : state) {
    {
      const std::shared_lock lock{raster.mutex};
      r.ScanMap(raster.map, view, true);
    }
    r.GenerateImage(true, 4, 65, 192, Angle::Degrees(-45));
    canvas.Clear(COLOR_WHITE);
    r.Draw(canvas, view, 1);
    glFinish();
  }
  canvas.End();
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_TerrainDraw)->Args({1, 0})->Args({2, 0})->Args({1, 1})
  ->Unit(benchmark::kMillisecond);

/* ------------------------------------------------------- topography */

using DenseTopography::DenseLayers;

void
BM_TopographyPaint(benchmark::State &state)
try {
  if (!GLBench::StartGL(state, "TerrainRenderBench", 800, 480))
    return;

  DenseLayers layers;
  if (layers.store.size() != 2) {
    state.SkipWithError("layers not loaded");
    return;
  }

  const TopographyLook look;
  TopographyRenderer renderer(layers.store, look);
  /* 20 km or 8 km per eighth of the screen height */
  const auto view = MakeView(kCentre, double(state.range(0)));

  BufferCanvas canvas{{800, 480}, GL_RGBA};
  canvas.Begin();
  for (auto _ : state) {
    canvas.Clear(COLOR_WHITE);
    for (std::size_t i = 0; i < layers.store.size(); ++i)
      renderer.GetFileRenderer(i).Paint(canvas, view, view.GetMapScale());
    glFinish();
  }
  canvas.End();
  state.counters["shapes"] =
    double(renderer.GetFileRenderer(0).GetVisibleShapes().size() +
           renderer.GetFileRenderer(1).GetVisibleShapes().size());
} catch (const std::exception &e) {
  state.SkipWithError(e.what());
}
BENCHMARK(BM_TopographyPaint)->Arg(20000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

int
main(int argc, char **argv)
{
  return GLBench::Main(argc, argv);
}
