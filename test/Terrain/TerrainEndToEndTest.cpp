/*
 * Terrain loading through the real decoder: map files holding rasters
 * that OpenJPEG's encoder (opj_compress, Debian package libopenjp2-tools)
 * compressed losslessly from a generated DEM must load and answer the
 * source heights exactly, from a full pass, from tile passes and after
 * loading from the cache file.
 */

#include "TerrainTestUtil.hpp"
#include "support/ZipBuilder.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Terrain/LoadJPEG2000.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/OpenTerrain.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Foundation/IO/ZipEntry.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace TerrainTest;
using TestUtil::TempDir;
using WaypointTest::ZipBuilder;
namespace fs = std::filesystem;

namespace {

constexpr unsigned SIZE = 1024;

/* hills, a valley below sea level and some roughness */
int16_t
Dem(unsigned x, unsigned y)
{
  const double v = 300 + 800 * std::sin(x / 97.) * std::cos(y / 131.) +
    ((x * 7919 + y * 104729) % 23);
  return int16_t(std::lround(v));
}

/** The generated rasters and map files, made once per process. */
class Rasters {
  TempDir dir{"terrain-e2e"};

  void Compress(const char *name, unsigned tile_size, const char *comment) {
    std::string cmd = "opj_compress -i " + (dir.Get() / "dem.rawl").string() +
      " -F " + std::to_string(SIZE) + "," + std::to_string(SIZE) + ",1,16,s" +
      " -t " + std::to_string(tile_size) + "," + std::to_string(tile_size) +
      " -o " + (dir.Get() / name).string();
    if (comment != nullptr)
      cmd += std::string(" -C '") + comment + "'";
    cmd += " > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
      throw std::runtime_error("opj_compress failed: " + cmd);
  }

  void MakeMap(const char *name, const char *raster, bool world_file) {
    ZipBuilder zip;
    zip.Add("terrain.jp2", TestUtil::ReadFile(dir.Get() / raster), false);
    if (world_file)
      /* 7° to 8° east, 46° to 47° north */
      zip.Add("terrain.j2w", "0.0009765625\n0\n0\n-0.0009765625\n7\n47\n");
    TestUtil::WriteFile(dir.Get() / name, zip.Finish());
  }

public:
  Rasters() {
    std::vector<int16_t> dem;
    dem.reserve(SIZE * SIZE);
    for (unsigned y = 0; y < SIZE; ++y)
      for (unsigned x = 0; x < SIZE; ++x)
        dem.push_back(Dem(x, y));
    TestUtil::WriteFile(dir.Get() / "dem.rawl",
                        std::string_view(reinterpret_cast<const char *>(dem.data()),
                                         dem.size() * 2));

    Compress("comment.jp2", 256, "Zeplor 9 10 45 46");
    Compress("plain.jp2", 256, nullptr);
    Compress("small_tiles.jp2", 128, "Zeplor 7 8 46 47");
    MakeMap("comment.zpm", "comment.jp2", true);
    MakeMap("world.zpm", "plain.jp2", true);
    MakeMap("small_tiles.zpm", "small_tiles.jp2", false);
  }

  fs::path Get(const char *name) const {
    return dir.Get() / name;
  }
};

const Rasters &
GetRasters()
{
  static const Rasters rasters;
  return rasters;
}

using TestUtil::LogWatch;

/** The real decoding step on a map file's raster, counting its runs. */
struct CountingDecoder {
  ZipArchive archive;
  std::atomic<unsigned> runs{0};

  explicit CountingDecoder(const fs::path &map)
    :archive(map.c_str()) {}

  RasterTerrain::TileDecoder Get() {
    return [this](TerrainTileLoader &loader) {
      ++runs;
      LoadJPEG2000Tiles(loader, &archive, "terrain.jp2");
    };
  }
};

/** Loads every tile and compares every @p step-th sample with the DEM. */
void
ExpectSourceHeights(RasterTerrain &terrain, unsigned step)
{
  const GeoPoint centre = PixelCenter(terrain.GetMap(), SIZE / 2, SIZE / 2);
  unsigned passes = 0;
  while (terrain.UpdateTiles(centre, 1e6))
    ASSERT_LT(++passes, 10u);

  for (unsigned y = 0; y < SIZE; y += step)
    for (unsigned x = (y * 7) % step; x < SIZE; x += step)
      ASSERT_EQ(terrain.GetTerrainHeight(PixelCenter(terrain.GetMap(), x, y)).GetValue(),
                Dem(x, y)) << x << "," << y;
}

} // namespace

/* A map file with the bounds comment loads by one full pass, answers
   the source heights exactly, writes the cache file and loads from it
   next time without decoding. */
TEST(TerrainEndToEnd, CommentBoundsAndCacheFile)
{
  const auto &rasters = GetRasters();
  const TempDir cache{"terrain-e2e-cache"};
  const auto map = rasters.Get("comment.zpm");
  NullOperationEnvironment env;

  CountingDecoder decoder(map);
  {
    const auto terrain = OpenTerrain(cache.Get().c_str(), map.c_str(), env,
                                     decoder.Get());
    EXPECT_EQ(decoder.runs, 1u);
    const GeoBounds &b = terrain->GetBounds();
    EXPECT_NEAR(b.GetWest().Degrees(), 9, 1e-6);
    EXPECT_NEAR(b.GetNorth().Degrees(), 46, 1e-6);

    /* the overview holds every 16th sample */
    const auto &overview = terrain->GetMap().GetTileCache().GetOverview();
    for (unsigned y = 0; y < SIZE / 16; ++y)
      for (unsigned x = 0; x < SIZE / 16; ++x)
        ASSERT_EQ(overview.Get(x, y), Dem(x * 16, y * 16));

    ExpectSourceHeights(*terrain, 3);
  }

  ASSERT_TRUE(fs::exists(cache.Get() / "terrain"));
  decoder.runs = 0;
  const auto terrain = OpenTerrain(cache.Get().c_str(), map.c_str(), env,
                                   decoder.Get());
  EXPECT_EQ(decoder.runs, 0u);
  EXPECT_NEAR(terrain->GetBounds().GetWest().Degrees(), 9, 1e-6);
  ExpectSourceHeights(*terrain, 5);
  EXPECT_GT(decoder.runs, 0u);
}

/* Without the bounds comment the world file gives the bounds. */
TEST(TerrainEndToEnd, WorldFileOnly)
{
  NullOperationEnvironment env;
  const auto terrain = OpenTerrain(nullptr, GetRasters().Get("world.zpm").c_str(), env);
  const GeoBounds &b = terrain->GetBounds();
  EXPECT_NEAR(b.GetWest().Degrees(), 7, 1e-9);
  EXPECT_NEAR(b.GetEast().Degrees(), 8, 1e-9);
  EXPECT_NEAR(b.GetSouth().Degrees(), 46, 1e-9);
  EXPECT_NEAR(b.GetNorth().Degrees(), 47, 1e-9);
  ExpectSourceHeights(*terrain, 7);
}

/* Tile passes around a point decode exactly the tiles a full decode of
   every tile gives, and only the tiles near the point. */
TEST(TerrainEndToEnd, TilesAroundAPoint)
{
  const auto map = GetRasters().Get("small_tiles.zpm");
  const ZipArchive archive(map.c_str());
  NullOperationEnvironment env;

  RasterTileCache full;
  LoadTerrainOverview(archive, "terrain.jp2", nullptr, full, true, env);
  ASSERT_EQ(full.GetTileCount(), 64u);

  CountingDecoder decoder(map);
  const auto terrain = OpenTerrain(nullptr, map.c_str(), env, decoder.Get());
  decoder.runs = 0;

  /* the corner tile and those within the poll's 256-pixel margin */
  const GeoPoint corner = PixelCenter(terrain->GetMap(), 10, 1000);
  EXPECT_FALSE(terrain->UpdateTiles(corner, 0));
  EXPECT_EQ(decoder.runs, 1u);

  const auto &cache = terrain->GetMap().GetTileCache();
  unsigned loaded = 0;
  for (unsigned i = 0; i < 64; ++i) {
    const RasterTile &tile = cache.GetTile(i);
    const bool near = i % 8 < 3 && i / 8 >= 5;
    ASSERT_EQ(tile.IsLoaded(), near) << i;
    if (!near)
      continue;

    ++loaded;
    const RasterTile &expected = full.GetTile(i);
    ASSERT_TRUE(expected.IsLoaded());
    for (unsigned y = tile.GetStartY(); y < tile.GetEndY(); ++y)
      for (unsigned x = tile.GetStartX(); x < tile.GetEndX(); ++x)
        ASSERT_EQ(tile.GetHeight(x, y), expected.GetHeight(x, y)) << x << "," << y;
  }
  EXPECT_EQ(loaded, 9u);
}

/* A damaged tile fails its pass: the tiles delivered before it stay,
   the failure is logged, and the next pass tries again. */
TEST(TerrainEndToEnd, DamagedTile)
{
  const auto &rasters = GetRasters();
  const TempDir dir{"terrain-e2e-damage"};

  /* find tile 9's tile-part in the undamaged file */
  std::string raster = TestUtil::ReadFile(rasters.Get("small_tiles.jp2"));
  uint32_t offset = 0;
  {
    const ZipArchive archive(rasters.Get("small_tiles.zpm").c_str());
    RasterTileCache cache;
    NullOperationEnvironment env;
    LoadTerrainOverview(archive, "terrain.jp2", nullptr, cache, false, env);
    for (const auto &s : cache.GetSegments())
      if (s.tile == 9)
        offset = s.file_offset;
  }
  ASSERT_GT(offset, 0u);
  ASSERT_EQ(uint8_t(raster[offset]), 0xff);
  ASSERT_EQ(uint8_t(raster[offset + 1]), 0x90);

  /* the overview pass of the damaged file would fail: build the cache
     from the undamaged one, decode tiles from the damaged one */
  std::memset(raster.data() + offset, 0, 12);
  const auto damaged = dir.Get() / "damaged.zpm";
  TestUtil::WriteFile(damaged, ZipBuilder().Add("terrain.jp2", raster, false).Finish());

  NullOperationEnvironment env;
  const auto terrain = OpenTerrain(nullptr, rasters.Get("small_tiles.zpm").c_str(), env);
  const ZipArchive damaged_archive(damaged.c_str());
  terrain->SetTileDecoder([&](TerrainTileLoader &loader) {
    LoadJPEG2000Tiles(loader, &damaged_archive, "terrain.jp2");
  });

  const LogWatch log;
  /* tiles 0 to 2, 8 to 10 and 16 to 18 are wanted; the pass breaks at
     tile 9, after tiles 0 to 2 were delivered */
  const GeoPoint corner = PixelCenter(terrain->GetMap(), 10, 10);
  terrain->UpdateTiles(corner, 0);
  const auto &cache = terrain->GetMap().GetTileCache();
  for (unsigned i : {0u, 1u, 2u})
    EXPECT_TRUE(cache.GetTile(i).IsLoaded()) << i;
  for (unsigned i : {9u, 10u, 16u, 17u, 18u})
    EXPECT_FALSE(cache.GetTile(i).IsLoaded()) << i;
  EXPECT_EQ(log.Count("Failed to update terrain tiles: jpc_dec_decode() failed"), 1u);
  EXPECT_EQ(terrain->GetTerrainHeight(PixelCenter(terrain->GetMap(), 200, 100)).GetValue(),
            Dem(200, 100));

  /* the next pass tries again (and fails again at the same place) */
  terrain->UpdateTiles(corner, 0);
  EXPECT_EQ(log.Count("Failed to update terrain tiles: jpc_dec_decode() failed"), 2u);
  EXPECT_TRUE(cache.GetTile(0).IsLoaded());
}

/* The small map file of the shared data loads with the bounds of its
   comment, and its tiles give what OpenJPEG's own decoder gives. */
TEST(TerrainEndToEnd, SharedMapFile)
{
  const std::string map = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";
  const TempDir dir{"terrain-e2e-shared"};

  /* the map file's raster, decoded by OpenJPEG */
  std::string raster;
  {
    const ZipArchive archive(map.c_str());
    ZipEntry *entry = ZipEntryOpen(&archive, "terrain.jp2");
    ASSERT_NE(entry, nullptr);
    char buffer[8192];
    long n;
    while ((n = ZipEntryRead(entry, buffer, 1, sizeof(buffer))) > 0)
      raster.append(buffer, std::size_t(n));
    ZipEntryClose(entry);
  }
  TestUtil::WriteFile(dir.Get() / "terrain.jp2", raster);
  const auto raw = dir.Get() / "terrain.rawl";
  ASSERT_EQ(std::system(("opj_decompress -i " + (dir.Get() / "terrain.jp2").string() +
                         " -o " + raw.string() + " > /dev/null 2>&1").c_str()), 0);
  const std::string samples = TestUtil::ReadFile(raw);

  NullOperationEnvironment env;
  const auto terrain = OpenTerrain(nullptr, map.c_str(), env);
  const GeoBounds &b = terrain->GetBounds();
  EXPECT_NEAR(b.GetWest().Degrees(), -121.6, 1e-3);
  EXPECT_NEAR(b.GetEast().Degrees(), -121.4, 1e-3);
  EXPECT_NEAR(b.GetSouth().Degrees(), 47.8, 1e-3);
  EXPECT_NEAR(b.GetNorth().Degrees(), 47.9, 1e-3);

  const unsigned width = terrain->GetMap().GetWidth(), height = terrain->GetMap().GetHeight();
  ASSERT_EQ(samples.size(), std::size_t(width) * height * 2);

  const GeoPoint centre = PixelCenter(terrain->GetMap(), width / 2, height / 2);
  while (terrain->UpdateTiles(centre, 1e6)) {}

  for (unsigned y = 0; y < height; y += 3)
    for (unsigned x = 0; x < width; x += 2) {
      int16_t expected;
      std::memcpy(&expected, samples.data() + (std::size_t(y) * width + x) * 2, 2);
      ASSERT_EQ(terrain->GetTerrainHeight(PixelCenter(terrain->GetMap(), x, y)).GetValue(),
                expected) << x << "," << y;
    }
}
