#include "TerrainTestUtil.hpp"
#include "support/ZipBuilder.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/OpenTerrain.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

using namespace TerrainTest;
using TestUtil::TempDir;
using WaypointTest::ZipBuilder;
namespace fs = std::filesystem;

namespace {

int
Bumpy(unsigned x, unsigned y)
{
  return int((x * 13 + y * y) % 5000) - 100;
}

using TestUtil::LogWatch;

std::string
ErrorOf(const std::function<void()> &f)
{
  try {
    f();
    return "(none)";
  } catch (const std::exception &e) {
    return e.what();
  }
}

/** A decoding step over a fake code stream that counts its runs. */
struct CountingDecoder {
  FakeCodeStream stream;
  unsigned runs = 0;

  explicit CountingDecoder(unsigned width, unsigned height,
                           std::string comment = "Zeplor 5 10 45 47")
    :stream(width, height, 64, 64, Bumpy, std::move(comment)) {}

  RasterTerrain::TileDecoder Get() {
    return [this](TerrainTileLoader &loader) {
      ++runs;
      if (!stream.Decode(loader))
        throw std::runtime_error("jpc_dec_decode() failed");
      loader.CheckError();
    };
  }
};

double
Degrees(Angle a)
{
  return a.Degrees();
}

} // namespace

/* Bounds come from the raster's comment, else from a world file whose
   six lines parse and whose rotation terms lie strictly inside ±0.01;
   bounds of no extent are refused as well.  A failed pass leaves the
   cache empty. */
TEST(TerrainLoading, OverviewBounds)
{
  /* a raster of 1100 × 600 pixels */
  const char *const world = "0.001\n0\n0\n-0.001\n7\n46\n";

  struct Case {
    const char *comment;
    const char *world_file; // null: no member
    double west, east, south, north; // NaN: "No bounds found"
  };

  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
    {"Zeplor 5 10 45 47", nullptr, 5, 10, 45, 47},
    {"Zeplor 10 5 47 45", world, 5, 10, 45, 47},
    {"no bounds here", world, 7, 8.1, 45.4, 46},
    {"Zeplor 5 10 45", "0.001\n0.0099\n-0.0099\n-0.001\n7\n46\n", 7, 8.1, 45.4, 46},
    {"", "  0.001 \r\n0\r\n0\r\n-0.001\r\n-7\r\n-45\r\n", -7, -5.9, -45.6, -45},
    {"", "0.001\n0.01\n0\n-0.001\n7\n46\n", none, 0, 0, 0},
    {"", "0.001\n0\n-0.01\n-0.001\n7\n46\n", none, 0, 0, 0},
    {"", "0.001\n0\n0\n-0.001\n7\n", none, 0, 0, 0},
    {"", "0.001\n0\nx\n-0.001\n7\n46\n", none, 0, 0, 0},
    {"", nullptr, none, 0, 0, 0},
    /* no extent: the projection would divide by zero */
    {"Zeplor 5 5 45 47", nullptr, none, 0, 0, 0},
    {"Zeplor 5 5 45 47", world, 7, 8.1, 45.4, 46},
    {"", "0\n0\n0\n-0.001\n7\n46\n", none, 0, 0, 0},
  };

  const TempDir dir{"terrain-bounds"};
  unsigned n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(n) + ": " + c.comment);
    ZipBuilder zip;
    zip.Add("readme.txt", "map");
    if (c.world_file != nullptr)
      zip.Add("terrain.j2w", c.world_file);
    const auto path = dir.Get() / ("map" + std::to_string(n++) + ".zpm");
    TestUtil::WriteFile(path, zip.Finish());

    const ZipArchive archive(path.c_str());
    CountingDecoder decoder(1100, 600, c.comment);
    RasterTileCache cache;
    NullOperationEnvironment env;
    const std::string error = ErrorOf([&] {
      LoadTerrainOverview(decoder.Get(), archive, "terrain.j2w", cache,
                          false, env);
    });

    if (std::isnan(c.west)) {
      EXPECT_EQ(error, "No bounds found");
      EXPECT_FALSE(cache.GetBounds().IsValid());
      EXPECT_EQ(cache.GetWidth(), 0u);
      EXPECT_EQ(cache.GetSegments().size(), 0u);
      continue;
    }

    ASSERT_EQ(error, "(none)");
    const GeoBounds &b = cache.GetBounds();
    EXPECT_NEAR(Degrees(b.GetWest()), c.west, 1e-5);
    EXPECT_NEAR(Degrees(b.GetEast()), c.east, 1e-5);
    EXPECT_NEAR(Degrees(b.GetSouth()), c.south, 1e-5);
    EXPECT_NEAR(Degrees(b.GetNorth()), c.north, 1e-5);
    EXPECT_EQ(cache.GetWidth(), 1100u);
    EXPECT_EQ(cache.GetTileCount(), 18u * 10u);
  }
}

/* The full pass keeps no tile samples unless all tiles are asked for
   (as for the small rasters of the weather maps); the overview holds
   every 16th sample either way. */
TEST(TerrainLoading, OverviewLoadAllTiles)
{
  const ZipArchive archive(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm");

  for (const bool all : {false, true}) {
    CountingDecoder decoder(300, 200);
    RasterTileCache cache;
    NullOperationEnvironment env;
    LoadTerrainOverview(decoder.Get(), archive, nullptr, cache, all, env);
    ASSERT_TRUE(cache.IsValid());

    for (unsigned i = 0; i < cache.GetTileCount(); ++i)
      EXPECT_EQ(cache.GetTile(i).IsLoaded(), all) << i;

    for (unsigned y = 0; y < 200; y += 17)
      for (unsigned x = 0; x < 300; x += 13)
        ASSERT_EQ(cache.GetOverview().Get(x / 16, y / 16),
                  Bumpy(x / 16 * 16, y / 16 * 16));

    if (all) {
      for (unsigned y = 0; y < 200; y += 7)
        for (unsigned x = 0; x < 300; x += 5)
          ASSERT_EQ(cache.GetHeight(x, y).GetValue(), Bumpy(x, y));
    }
  }
}

/* A cancel ends the pass through the tile callbacks; the cache is left
   empty. */
TEST(TerrainLoading, CancelledPass)
{
  struct CancelledEnvironment : NullOperationEnvironment {
    bool IsCancelled() const noexcept override { return true; }
  } env;

  const ZipArchive archive(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm");
  CountingDecoder decoder(300, 200);
  RasterTileCache cache;
  EXPECT_EQ(ErrorOf([&] {
    LoadTerrainOverview(decoder.Get(), archive, "terrain.j2w", cache, false, env);
  }), "jpc_dec_decode() failed");
  EXPECT_EQ(decoder.stream.n_markers_read, 0u);
  EXPECT_FALSE(cache.IsValid());
}

/* The map file's own errors, through the real decoding step: the
   archive, the raster member and its JP2 boxes. */
TEST(TerrainLoading, MapFileErrors)
{
  const TempDir dir{"terrain-map-errors"};
  const std::string jp("\0\0\0\x0cjP  \x0d\x0a\x87\x0a", 12);
  const std::string ftyp("\0\0\0\x14" "ftypjp2 \0\0\0\0jp2 ", 20);
  const std::string jp2c("\0\0\0\0jp2c", 8);
  const std::string xml("\0\0\0\x0cxml <x/>", 12);

  struct Case {
    const char *name;
    std::optional<std::string> raster; // none: no "terrain.jp2"
    std::string error;
  };

  const Case cases[] = {
    {"noraster", std::nullopt, "Failed to open 'terrain.jp2' from map file"},
    {"noftyp", jp + xml + ftyp + jp2c, "FTYP box not found"},
    {"noftyp2", jp + jp2c, "FTYP box not found"},
    {"nomagic", xml + jp + ftyp + jp2c, "Wrong JP magic"},
    {"badmagic", std::string("\0\0\0\x0cjP  \x0d\x0a\x87\x0b", 12) + ftyp + jp2c,
     "Wrong JP magic"},
    {"nojp2c", jp + ftyp + xml, "JP2C box not found"},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZipBuilder zip;
    zip.Add("terrain.j2w", "0.001\n0\n0\n-0.001\n7\n46\n");
    if (c.raster)
      zip.Add("terrain.jp2", *c.raster, false);
    const auto path = dir.Get() / (std::string(c.name) + ".zpm");
    TestUtil::WriteFile(path, zip.Finish());

    NullOperationEnvironment env;
    EXPECT_EQ(ErrorOf([&] { OpenTerrain(dir.Get().c_str(), path.c_str(), env); }),
              c.error);

    /* nothing was cached for a failed load */
    EXPECT_FALSE(fs::exists(dir.Get() / "terrain"));
  }

  NullOperationEnvironment env;
  EXPECT_EQ(ErrorOf([&] { OpenTerrain(nullptr, (dir.Get() / "missing.zpm").c_str(), env); })
            .rfind("Failed to open ZIP archive", 0), 0u);
}

/* The cache file: written after a full pass, used instead of decoding
   while it is current, and rebuilt when the map file changed or the
   cache file is broken.  Cache failures are only logged. */
TEST(TerrainLoading, CacheFile)
{
  const TempDir dir{"terrain-cache"};
  const auto map = dir.Get() / "map.zpm";
  const auto cache_dir = dir.Get() / "cache";
  const auto cache_file = cache_dir / "terrain";
  TestUtil::WriteFile(map, ZipBuilder().Add("readme.txt", "map").Finish());

  /* large enough for the cache file: at least 1024 pixels each way */
  CountingDecoder decoder(1100, 1030);
  NullOperationEnvironment env;

  const auto open = [&](const fs::path &directory) {
    return OpenTerrain(directory.empty() ? Path(nullptr) : Path(directory.c_str()),
                       map.c_str(), env, decoder.Get());
  };

  const auto first = open(cache_dir);
  EXPECT_EQ(decoder.runs, 1u);
  ASSERT_TRUE(first->IsDefined());
  ASSERT_TRUE(fs::exists(cache_file));

  const auto same_as_first = [&](const RasterTerrain &t) {
    const auto &a = first->GetMap().GetTileCache(), &b = t.GetMap().GetTileCache();
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    ASSERT_EQ(a.GetTileCount(), b.GetTileCount());
    ASSERT_EQ(a.GetSegments().size(), b.GetSegments().size());
    EXPECT_EQ(a.GetBounds().GetWest(), b.GetBounds().GetWest());
    EXPECT_EQ(a.GetBounds().GetNorth(), b.GetBounds().GetNorth());
    for (unsigned y = 0; y < 1030; y += 37)
      for (unsigned x = 0; x < 1100; x += 41) {
        const GeoPoint p = PixelCenter(first->GetMap(), x, y);
        ASSERT_EQ(t.GetTerrainHeight(p), first->GetTerrainHeight(p));
      }
  };

  /* current: no decoding at all, and tile updates work as after a pass */
  {
    const auto second = open(cache_dir);
    EXPECT_EQ(decoder.runs, 1u);
    same_as_first(*second);

    const GeoPoint p = PixelCenter(second->GetMap(), 500, 500);
    while (second->UpdateTiles(p, 1000)) {}
    EXPECT_GT(decoder.runs, 1u);
    EXPECT_EQ(second->GetTerrainHeight(p).GetValue(), Bumpy(500, 500));
  }

  /* without a cache directory every load decodes and nothing is written */
  decoder.runs = 0;
  fs::remove(cache_file);
  open({});
  EXPECT_EQ(decoder.runs, 1u);
  EXPECT_FALSE(fs::exists(cache_file));

  /* a changed map file makes the cache file out of date */
  open(cache_dir);
  EXPECT_EQ(decoder.runs, 2u);
  struct timespec times[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, map.c_str(), times, 0), 0);
  open(cache_dir);
  EXPECT_EQ(decoder.runs, 3u);
  open(cache_dir);
  EXPECT_EQ(decoder.runs, 3u);

  /* a cut cache file is logged and rebuilt */
  {
    const LogWatch log;
    fs::resize_file(cache_file, fs::file_size(cache_file) - 100);
    same_as_first(*open(cache_dir));
    EXPECT_EQ(decoder.runs, 4u);
    EXPECT_EQ(log.Count("Failed to load terrain cache: "), 1u);
    open(cache_dir);
    EXPECT_EQ(decoder.runs, 4u);
  }

  /* a cache file that cannot be written does not fail the load */
  {
    const LogWatch log;
    const auto blocked = dir.Get() / "blocked";
    TestUtil::WriteFile(blocked, "a file in the folder's place");
    const auto t = open(blocked);
    EXPECT_TRUE(t->IsDefined());
    EXPECT_EQ(decoder.runs, 5u);
    EXPECT_EQ(log.Count("Failed to save terrain cache: "), 1u);
  }

  /* a failed pass fails the load and writes nothing */
  fs::remove(cache_file);
  decoder.stream.fail_at = 3;
  EXPECT_EQ(ErrorOf([&] { open(cache_dir); }), "jpc_dec_decode() failed");
  EXPECT_FALSE(fs::exists(cache_file));
}
