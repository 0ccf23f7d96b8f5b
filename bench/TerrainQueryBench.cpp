// Terrain height queries on a synthetic raster of 16384 × 16384 pixels in
// 256-pixel tiles over 10° × 10°: the overview is built and 512 tiles
// around the centre are loaded through the decoder's callbacks, as the
// terrain thread would.  Figures: GetHeight and GetInterpolatedHeight per
// second (on loaded tiles and on the overview), one ScanLine row of a
// height matrix 1.5 screens wide, Intersection and FirstIntersection over
// 100 km, and the time to load the cache file.

#include "Terrain/FileCache.hpp"
#include "Terrain/RasterHeightMap.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Terrain/JPEG2000/MarkerSegment.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <vector>

namespace {

constexpr unsigned SIZE = 16384, TILE = 256, TILES = SIZE / TILE;
constexpr double WEST = 5, EAST = 15, SOUTH = 40, NORTH = 50;

/* rolling hills with a few sea-level patches */
int
Height(unsigned x, unsigned y)
{
  const int h = int(800 + 600 * std::sin(x * 0.002) * std::cos(y * 0.0013) +
                    (x * 7 + y * 3) % 97);
  return h < 300 ? -31000 : h;
}

void
FillTile(SampleMatrix &m, unsigned t, unsigned &x0, unsigned &y0)
{
  x0 = (t % TILES) * TILE;
  y0 = (t / TILES) * TILE;
  for (unsigned i = 0; i < TILE; ++i) {
    int32_t *row = m.GetRow(i);
    for (unsigned j = 0; j < TILE; ++j)
      row[j] = Height(x0 + j, y0 + i);
  }
}

struct World {
  std::shared_mutex mutex;
  RasterHeightMap map;
  GeoPoint centre = GeoPoint::FromDegrees((WEST + EAST) / 2, (SOUTH + NORTH) / 2);
  std::vector<GeoPoint> near_points, far_points;

  World() {
    NullOperationEnvironment env;
    SampleMatrix m;
    m.Create(TILE, TILE);

    /* the overview pass */
    {
      using namespace J2kMarker;
      TerrainTileLoader loader(mutex, map.GetTileCache(), true, false, env);
      loader.StartTile(0, SOC);
      loader.StartTile(2, SIZ);
      loader.SetSize(SIZE, SIZE, TILE, TILE, TILES, TILES);
      loader.StartTile(40, COM);
      const std::string comment = "Zeplor 5 15 40 50";
      loader.ProcessComment(comment.data(), comment.size());
      long position = 100;
      for (unsigned t = 0; t < TILES * TILES; ++t, position += 20000) {
        loader.StartTile(position, SOT);
        loader.SetTilePart(t);
        loader.StartTile(position + 12, SOD);
        unsigned x0, y0;
        FillTile(m, t, x0, y0);
        loader.PutTileData(t, x0, y0, x0 + TILE, y0 + TILE, m);
      }
      loader.StartTile(position, EOC);
      map.UpdateProjection();
    }

    /* tile passes around the centre until nothing is missing */
    const RasterLocation c = map.GetProjection().ProjectFine(centre) >> 8;
    while (true) {
      bool missing;
      {
        const std::unique_lock lock{mutex};
        missing = map.GetTileCache().PollTiles(c.x, c.y, 12 * TILE);
      }
      if (!missing)
        break;

      TerrainTileLoader loader(mutex, map.GetTileCache(), false, true, env);
      for (unsigned t = 0; t < TILES * TILES; ++t) {
        if (!map.GetTileCache().IsTileRequested(t))
          continue;
        unsigned x0, y0;
        FillTile(m, t, x0, y0);
        loader.PutTileData(t, x0, y0, x0 + TILE, y0 + TILE, m);
      }

      const std::unique_lock lock{mutex};
      map.GetTileCache().FinishTileUpdate();
    }

    std::mt19937 gen(1);
    std::uniform_real_distribution<double> near(-0.5, 0.5), lon(WEST, EAST), lat(SOUTH, NORTH);
    for (unsigned i = 0; i < 4096; ++i) {
      near_points.push_back(GeoPoint::FromDegrees(10 + near(gen), 45 + near(gen)));
      far_points.push_back(GeoPoint::FromDegrees(lon(gen), lat(gen)));
    }
  }
};

World &
GetWorld()
{
  static World world;
  return world;
}

template<typename F>
void
PointQueries(benchmark::State &state, bool near, F &&f)
{
  const World &w = GetWorld();
  const auto &points = near ? w.near_points : w.far_points;
  const std::shared_lock lock{const_cast<World &>(w).mutex};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(w.map, points[i]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("queries");
}

void
GetHeightLoaded(benchmark::State &state)
{
  PointQueries(state, true, [](const RasterHeightMap &m, const GeoPoint &p) {
    return m.GetHeight(p);
  });
}

void
GetHeightOverview(benchmark::State &state)
{
  PointQueries(state, false, [](const RasterHeightMap &m, const GeoPoint &p) {
    return m.GetHeight(p);
  });
}

void
GetInterpolatedHeightLoaded(benchmark::State &state)
{
  PointQueries(state, true, [](const RasterHeightMap &m, const GeoPoint &p) {
    return m.GetInterpolatedHeight(p);
  });
}

void
GetInterpolatedHeightOverview(benchmark::State &state)
{
  PointQueries(state, false, [](const RasterHeightMap &m, const GeoPoint &p) {
    return m.GetInterpolatedHeight(p);
  });
}

/* one row of the renderer's height matrix: 1.5 × 1280 pixels wide, over
   about 100 km, interpolated where samples are dense enough */
void
ScanLineRow(benchmark::State &state)
{
  const World &w = GetWorld();
  std::vector<TerrainHeight> row(1920);
  const GeoPoint a = GeoPoint::FromDegrees(9.4, 45.1), b = GeoPoint::FromDegrees(10.6, 45.1);
  for (auto _ : state) {
    w.map.ScanLine(a, b, row.data(), unsigned(row.size()), true);
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("rows of 1920");
}

/* glide lines of 100 km in 16 directions from the centre */
std::vector<GeoPoint>
Destinations(const GeoPoint &origin)
{
  std::vector<GeoPoint> result;
  for (unsigned i = 0; i < 16; ++i) {
    const double bearing = i * M_PI / 8;
    result.push_back(GeoPoint(origin.longitude +
                              Angle::Radians(std::sin(bearing) * 100000 / 6371000 /
                                             std::cos(origin.latitude.Radians())),
                              origin.latitude +
                              Angle::Radians(std::cos(bearing) * 100000 / 6371000)));
  }
  return result;
}

void
Intersection100km(benchmark::State &state)
{
  const World &w = GetWorld();
  const auto destinations = Destinations(w.centre);
  unsigned i = 0, hits = 0;
  for (auto _ : state) {
    /* 2500 m losing 2000 m: most lines meet the hills */
    const GeoPoint p = w.map.Intersection(w.centre, 2500, 2000, destinations[i++ & 15], 0);
    hits += p.IsValid();
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("searches, " + std::to_string(100 * hits / std::max<std::size_t>(state.iterations(), 1)) +
                 "% hit");
}

void
FirstIntersection100km(benchmark::State &state)
{
  const World &w = GetWorld();
  const auto &projection = w.map.GetProjection();
  const RasterLocation start = projection.ProjectCoarseRound(w.centre);
  std::vector<RasterLocation> ends;
  for (const GeoPoint &d : Destinations(w.centre))
    ends.push_back(projection.ProjectCoarseRound(d));

  unsigned i = 0;
  for (auto _ : state) {
    const auto &end = ends[i++ & 15];
    const unsigned d = std::abs(end.x - start.x) + std::abs(end.y - start.y);
    const int slope = -int(int64_t(1500) * 4096 / d);
    const auto r = w.map.FirstIntersection(start, end, 2000, 500, slope, 4000, 100, false);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("searches");
}

/* writing the cache file once, then loading it */
void
LoadCacheFile(benchmark::State &state)
{
  const World &w = GetWorld();
  const auto dir = std::filesystem::temp_directory_path() / "zeplor-terrain-bench";
  std::filesystem::create_directories(dir);
  const auto source = (dir / "map.zpm").string();
  std::ofstream(source, std::ios::binary | std::ios::trunc) << "a map file";

  const FileCache cache{dir.c_str()};
  {
    auto file = cache.Create("terrain", source.c_str());
    BufferedOutputStream os{*file};
    w.map.GetTileCache().SaveCache(os);
    os.Flush();
    file->Commit();
  }

  for (auto _ : state) {
    auto file = cache.Load("terrain", source.c_str());
    if (file == nullptr) {
      state.SkipWithError("no cache file");
      break;
    }
    BufferedReader reader{*file};
    RasterHeightMap map;
    map.LoadCache(reader);
    benchmark::DoNotOptimize(map.GetWidth());
  }

  state.SetLabel(std::to_string(std::filesystem::file_size(dir / "terrain") / 1024) +
                 " KiB file");
  std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(GetHeightLoaded);
BENCHMARK(GetHeightOverview);
BENCHMARK(GetInterpolatedHeightLoaded);
BENCHMARK(GetInterpolatedHeightOverview);
BENCHMARK(ScanLineRow);
BENCHMARK(Intersection100km);
BENCHMARK(FirstIntersection100km);
BENCHMARK(LoadCacheFile)->Unit(benchmark::kMillisecond);
