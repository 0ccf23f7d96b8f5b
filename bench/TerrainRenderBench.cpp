/* Terrain and topography drawing per frame: the CPU colouring of a
   height matrix 1.5 times an 800 × 480 screen at quantisation 1 and 2
   (scan and image), the same drawn through the GL texture, and the
   painting of a dense topography layer (4000 lines of 60 points and 400
   lakes).  Each iteration is one frame: the times are in milliseconds
   per frame.  The GL parts run on an
   off-screen canvas of Mesa's software renderer; without a display the
   program runs itself under xvfb-run. */

#include "Terrain/Display/RasterRenderer.hpp"
#include "Terrain/Display/TerrainRamps.hpp"
#include "Terrain/Display/Topography/TopographyRenderer.hpp"
#include "Terrain/Display/Topography/TopographyStore.hpp"
#include "Terrain/RasterHeightMap.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Terrain/JPEG2000/MarkerSegment.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "MovingMap/Projection/WindowProjection.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Foundation/IO/LineReader.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include "GLBench.hpp"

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

void
Put32BE(std::vector<uint8_t> &d, std::size_t o, uint32_t v)
{
  d[o] = uint8_t(v >> 24); d[o + 1] = uint8_t(v >> 16);
  d[o + 2] = uint8_t(v >> 8); d[o + 3] = uint8_t(v);
}

void
Put32LE(std::vector<uint8_t> &d, std::size_t o, uint32_t v)
{
  d[o] = uint8_t(v); d[o + 1] = uint8_t(v >> 8);
  d[o + 2] = uint8_t(v >> 16); d[o + 3] = uint8_t(v >> 24);
}

void
PutDouble(std::vector<uint8_t> &d, std::size_t o, double v)
{
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (unsigned i = 0; i < 8; ++i)
    d[o + i] = uint8_t(u >> (8 * i));
}

struct Shape {
  bool area;
  std::vector<std::pair<double, double>> points;
};

/* a polyline or polygon shape file with one text column */
void
WriteShapeFile(const fs::path &base, unsigned type,
               const std::vector<Shape> &shapes)
{
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto &s : shapes)
    for (const auto &[x, y] : s.points) {
      x0 = std::min(x0, x); x1 = std::max(x1, x);
      y0 = std::min(y0, y); y1 = std::max(y1, y);
    }

  auto header = [&](std::vector<uint8_t> &d) {
    d.assign(100, 0);
    Put32BE(d, 0, 9994);
    Put32LE(d, 28, 1000);
    Put32LE(d, 32, type);
    PutDouble(d, 36, x0); PutDouble(d, 44, y0);
    PutDouble(d, 52, x1); PutDouble(d, 60, y1);
  };

  std::vector<uint8_t> shp, shx;
  header(shp);
  header(shx);
  unsigned n = 0;
  for (const auto &s : shapes) {
    const std::size_t content = 44 + 4 + 16 * s.points.size();
    const std::size_t o = shp.size();
    shx.resize(shx.size() + 8);
    Put32BE(shx, shx.size() - 8, uint32_t(o / 2));
    Put32BE(shx, shx.size() - 4, uint32_t(content / 2));

    shp.resize(o + 8 + content);
    Put32BE(shp, o, ++n);
    Put32BE(shp, o + 4, uint32_t(content / 2));
    Put32LE(shp, o + 8, type);
    double a = 1e9, b = 1e9, c = -1e9, e = -1e9;
    for (const auto &[x, y] : s.points) {
      a = std::min(a, x); c = std::max(c, x);
      b = std::min(b, y); e = std::max(e, y);
    }
    PutDouble(shp, o + 12, a); PutDouble(shp, o + 20, b);
    PutDouble(shp, o + 28, c); PutDouble(shp, o + 36, e);
    Put32LE(shp, o + 44, 1);
    Put32LE(shp, o + 48, uint32_t(s.points.size()));
    Put32LE(shp, o + 52, 0);
    std::size_t p = o + 56;
    for (const auto &[x, y] : s.points) {
      PutDouble(shp, p, x);
      PutDouble(shp, p + 8, y);
      p += 16;
    }
  }
  Put32BE(shp, 24, uint32_t(shp.size() / 2));
  Put32BE(shx, 24, uint32_t(shx.size() / 2));

  /* one 12-character name column */
  std::vector<uint8_t> dbf(32 + 32 + 1, 0);
  dbf[0] = 3;
  Put32LE(dbf, 4, n);
  dbf[8] = uint8_t(dbf.size()); dbf[9] = uint8_t(dbf.size() >> 8);
  dbf[10] = 13; dbf[11] = 0;
  std::memcpy(&dbf[32], "NAME", 4);
  dbf[32 + 11] = 'C';
  dbf[32 + 16] = 12;
  dbf[64] = 0x0d;
  for (unsigned i = 0; i < n; ++i) {
    char record[32];
    std::snprintf(record, sizeof(record), " Road %-7u", i);
    dbf.insert(dbf.end(), record, record + 13);
  }
  dbf.push_back(0x1a);

  auto write = [&](const char *ext, const std::vector<uint8_t> &d) {
    std::ofstream f(fs::path(base).concat(ext), std::ios::binary);
    f.write(reinterpret_cast<const char *>(d.data()), std::streamsize(d.size()));
  };
  write(".shp", shp);
  write(".shx", shx);
  write(".dbf", dbf);
}

class Lines final : public NLineReader {
  std::vector<std::string> lines;
  std::size_t next = 0;

public:
  explicit Lines(std::vector<std::string> _lines) :lines(std::move(_lines)) {}

  char *ReadLine() override {
    return next < lines.size() ? lines[next++].data() : nullptr;
  }
};

struct DenseLayers {
  fs::path dir;
  TopographyStore store;

  DenseLayers() {
    std::string t = (fs::temp_directory_path() / "zeplor-topobench-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    dir = t;

    std::mt19937 gen(7);
    std::uniform_real_distribution<double> lon(9.5, 10.5), lat(44.6, 45.4), step(-0.004, 0.004);
    std::vector<Shape> roads, lakes;
    for (unsigned i = 0; i < 4000; ++i) {
      Shape s{false, {}};
      double x = lon(gen), y = lat(gen);
      for (unsigned j = 0; j < 60; ++j) {
        s.points.emplace_back(x, y);
        x += step(gen);
        y += step(gen);
      }
      roads.push_back(std::move(s));
    }
    for (unsigned i = 0; i < 400; ++i) {
      Shape s{true, {}};
      const double cx = lon(gen), cy = lat(gen);
      for (unsigned j = 0; j <= 40; ++j) {
        const double a = -2 * 3.141592653589793 * (j % 40) / 40;
        const double r = 0.01 * (1 + 0.3 * std::sin(5 * a));
        s.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
      }
      lakes.push_back(std::move(s));
    }
    WriteShapeFile(dir / "roads", 3, roads);
    WriteShapeFile(dir / "lakes", 5, lakes);

    Lines lines{{"roads,100,,1,120,120,120,2,30,5",
                 "lakes,100,,1,60,120,255,1,30,5,160"}};
    store.LoadIndex(lines, dir.c_str(), nullptr);
    store.LoadAll();
  }

  ~DenseLayers() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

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
