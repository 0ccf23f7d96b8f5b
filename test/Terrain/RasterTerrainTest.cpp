#include "TerrainTestUtil.hpp"
#include "Terrain/LoadJPEG2000.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

using namespace TerrainTest;
namespace fs = std::filesystem;

namespace {

const std::string map_file = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";

int
Bumpy(unsigned x, unsigned y)
{
  return int((x * 13 + y * y) % 5000) - 100;
}

/* The log of this process, in a data folder of its own. */
std::string
LogText()
{
  /* a folder of this process's own, removed at exit */
  static const TestUtil::TempDir dir{"terrain-log"};

  if (GetProcessLog().GetPath().IsNull()) {
    SetSingleDataPath(dir.c_str());
    LogString("terrain test log");
  }

  std::ifstream f(GetProcessLog().GetPath().c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::size_t
Count(const std::string &text, const std::string &what)
{
  std::size_t n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
    ++n;
  return n;
}

/* a terrain over 1100 × 600 pixels in 64-pixel tiles, decoded by a fake */
struct Terrain {
  FakeCodeStream stream{1100, 600, 64, 64, Bumpy};
  RasterTerrain terrain{ZipArchive(map_file.c_str())};
  unsigned passes = 0;

  Terrain() {
    LoadOverview(terrain.GetMap(), stream);
    terrain.SetTileDecoder([this](TerrainTileLoader &loader) {
      ++passes;
      if (!stream.Decode(loader))
        throw std::runtime_error("jpc_dec_decode() failed");
      loader.CheckError();
    });
  }

  GeoPoint Pixel(double x, double y) const {
    return PixelCenter(terrain.GetMap(), x, y);
  }

  unsigned CountLoaded() const {
    const auto &cache = terrain.GetMap().GetTileCache();
    unsigned n = 0;
    for (unsigned i = 0; i < cache.GetTileCount(); ++i)
      n += cache.GetTile(i).IsLoaded();
    return n;
  }
};

/* Tile updates around a point load at most 16 tiles per pass until
   nothing is missing; the loaded area then answers exactly the heights
   the decoder delivered. */
TEST(RasterTerrain, UpdateTiles)
{
  Terrain t;
  const GeoPoint centre = t.Pixel(550, 300);
  const double pixel_metres = centre.Distance(t.Pixel(551, 300));

  /* a radius of 150 pixels: 8 × 8 tiles or so, more than one pass */
  const double radius = 150 * pixel_metres;
  unsigned calls = 0;
  while (t.terrain.UpdateTiles(centre, radius))
    ASSERT_LT(++calls, 20u);
  ++calls;

  const unsigned loaded = t.CountLoaded();
  EXPECT_GT(loaded, 16u);
  EXPECT_EQ(calls, (loaded + 15) / 16);
  EXPECT_EQ(t.passes, calls);
  const unsigned serial = t.terrain.GetMap().GetTileCache().GetSerial();

  for (unsigned y = 300 - 150; y < 300 + 150; y += 7)
    for (unsigned x = 550 - 150; x < 550 + 150; x += 5)
      ASSERT_EQ(t.terrain.GetTerrainHeight(t.Pixel(x, y)).GetValue(), Bumpy(x, y))
        << x << "," << y;

  /* nothing missing: no decoding at all */
  EXPECT_FALSE(t.terrain.UpdateTiles(centre, radius));
  EXPECT_EQ(t.passes, calls);
  EXPECT_EQ(t.terrain.GetMap().GetTileCache().GetSerial(), serial);
}

/* Without valid bounds nothing is polled or decoded. */
TEST(RasterTerrain, NoBounds)
{
  FakeCodeStream stream(1100, 600, 64, 64, Bumpy, "no bounds");
  RasterTerrain terrain{ZipArchive(map_file.c_str())};
  LoadOverview(terrain.GetMap(), stream);
  bool called = false;
  terrain.SetTileDecoder([&](TerrainTileLoader &) { called = true; });
  EXPECT_FALSE(terrain.UpdateTiles(GeoPoint::FromDegrees(7, 46), 10000));
  EXPECT_FALSE(called);
  EXPECT_EQ(terrain.GetTerrainHeight(GeoPoint::FromDegrees(7, 46)), TerrainHeight::Invalid());
}

/* A failed pass keeps what it delivered and is logged; the next call
   tries again. */
TEST(RasterTerrain, FailedPass)
{
  /* the lines of this test: others of this program log the same */
  const std::size_t log_start = LogText().size();
  Terrain t;
  const GeoPoint centre = t.Pixel(32, 32);
  const double radius = 10;

  /* tile 0 and its neighbours are requested; decoding breaks at tile 1 */
  t.stream.fail_at = 1;
  t.terrain.UpdateTiles(centre, radius);
  EXPECT_TRUE(t.terrain.GetMap().GetTileCache().GetTile(0).IsLoaded());
  EXPECT_FALSE(t.terrain.GetMap().GetTileCache().GetTile(1).IsLoaded());
  EXPECT_EQ(Count(LogText().substr(log_start),
                  "Failed to update terrain tiles: jpc_dec_decode() failed"), 1u);

  t.stream.fail_at = ~0u;
  t.terrain.UpdateTiles(centre, radius);
  EXPECT_TRUE(t.terrain.GetMap().GetTileCache().GetTile(1).IsLoaded());
  EXPECT_EQ(t.terrain.GetTerrainHeight(t.Pixel(70, 3)).GetValue(), Bumpy(70, 3));
}

/* A requested tile that a successful pass did not deliver is never
   requested again, and this is logged once; its heights come from the
   overview. */
TEST(RasterTerrain, TileNotDelivered)
{
  const std::size_t log_start = LogText().size();
  Terrain t;
  const GeoPoint centre = t.Pixel(32, 32);
  t.stream.withheld = {1};

  t.terrain.UpdateTiles(centre, 10);
  const auto &cache = t.terrain.GetMap().GetTileCache();
  EXPECT_TRUE(cache.GetTile(0).IsLoaded());
  EXPECT_FALSE(cache.GetTile(1).IsLoaded());
  EXPECT_TRUE(cache.GetTile(1).IsEmpty());
  EXPECT_EQ(t.terrain.GetTerrainHeight(t.Pixel(80, 0)).GetValue(), Bumpy(80, 0));

  t.stream.withheld.clear();
  t.terrain.UpdateTiles(centre, 10);
  t.terrain.UpdateTiles(centre, 10);
  EXPECT_FALSE(cache.GetTile(1).IsLoaded());
  EXPECT_FALSE(cache.IsTileRequested(1));

  EXPECT_EQ(Count(LogText().substr(log_start), "Terrain: tile 1 was not delivered"), 1u);
}

/* The decoding step of the map file itself: its errors before the code
   stream. */
TEST(RasterTerrain, LoadJPEG2000Errors)
{
  const ZipArchive archive(map_file.c_str());
  RasterHeightMap map;
  std::shared_mutex mutex;
  NullOperationEnvironment env;
  TerrainTileLoader loader(mutex, map.GetTileCache(), true, false, env);

  const auto error = [&](const ZipArchive *a, const char *name) -> std::string {
    try {
      LoadJPEG2000Tiles(loader, a, name);
      return "(none)";
    } catch (const std::exception &e) {
      return e.what();
    }
  };

  EXPECT_EQ(error(&archive, "missing.jp2"), "Failed to open 'missing.jp2' from map file");
  EXPECT_EQ(error(&archive, "terrain.j2w"), "jp2_box_get() failed");

  const TestUtil::TempDir dir{"terrain-boxes"};
  const auto write = [&](const char *name, const std::string &data) {
    const auto path = (dir / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    return path;
  };

  const std::string jp = std::string("\0\0\0\x0cjP  \x0d\x0a\x87\x0a", 12);
  const std::string ftyp = std::string("\0\0\0\x14" "ftypjp2 \0\0\0\0jp2 ", 20);
  const std::string jp2c = std::string("\0\0\0\0jp2c", 8);
  EXPECT_EQ(error(nullptr, write("empty.jp2", "").c_str()), "jp2_box_get() failed");
  EXPECT_EQ(error(nullptr, write("magic.jp2", std::string("\0\0\0\x0cjP  \x0d\x0a\x87\x0b", 12)).c_str()),
            "Wrong JP magic");
  EXPECT_EQ(error(nullptr, write("nojp.jp2", std::string("\0\0\0\x0cxml <x/>", 12) + jp).c_str()),
            "Wrong JP magic");
  EXPECT_EQ(error(nullptr, write("noftyp.jp2", jp + jp2c).c_str()), "FTYP box not found");
  EXPECT_EQ(error(nullptr, write("nojp2c.jp2", jp + ftyp + std::string("\0\0\0\x0cxml <x/>", 12)).c_str()),
            "JP2C box not found");
  EXPECT_EQ(error(nullptr, write("nocode.jp2", jp + ftyp + jp2c).c_str()), "jpc_dec_decode() failed");
}

/* Height queries on one thread while tile passes copy tiles on another
   (run under ThreadSanitizer to see the locking at work). */
TEST(RasterTerrain, QueriesDuringTileUpdates)
{
  Terrain t;
  const RasterTerrain &terrain = t.terrain;
  const double pixel_metres = t.Pixel(0, 0).Distance(t.Pixel(1, 0));

  std::atomic<bool> done{false};
  std::thread reader([&] {
    unsigned i = 0;
    while (!done.load(std::memory_order_relaxed)) {
      const unsigned x = (i * 37) % 1100, y = (i * 53) % 600;
      const TerrainHeight h = terrain.GetTerrainHeight(t.Pixel(x, y));
      ASSERT_FALSE(h.IsInvalid());

      const RasterTerrain::Lease lease(terrain);
      TerrainHeight row[64];
      lease->ScanLine(t.Pixel(0, y), t.Pixel(1099, y), row, 64, true);
      ++i;
    }
  });

  /* walk the point of interest across the raster */
  for (unsigned step = 0; step < 12; ++step) {
    const GeoPoint p = t.Pixel(50 + step * 90, 100 + (step % 4) * 120);
    while (t.terrain.UpdateTiles(p, 200 * pixel_metres)) {}
  }

  done = true;
  reader.join();

  /* the last area is exact */
  EXPECT_EQ(t.terrain.GetTerrainHeight(t.Pixel(1040, 460)).GetValue(), Bumpy(1040, 460));
}

} // namespace
