#include "TerrainTestUtil.hpp"
#include "Terrain/FileCache.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/IO/OutputStream.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include <sys/stat.h>
#include <fcntl.h>

using namespace TerrainTest;
namespace fs = std::filesystem;

namespace {

const std::string map_source = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";

struct TempDir {
  fs::path path;

  TempDir() {
    std::string t = (fs::temp_directory_path() / "zeplor-terrain-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    path = t;
  }

  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }

  std::string operator/(const char *name) const {
    return (path / name).string();
  }
};

std::string
ReadFile(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void
WriteFile(const std::string &path, const std::string &data)
{
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

/* sets the last-write time relative to now */
void
SetTime(const std::string &path, std::chrono::seconds offset)
{
  const auto t = std::chrono::system_clock::now() + offset;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ns / 1000000000;
  times[0].tv_nsec = times[1].tv_nsec = ns % 1000000000;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct StringOutput final : OutputStream {
  std::string data;

  void Write(std::span<const std::byte> src) override {
    data.append(reinterpret_cast<const char *>(src.data()), src.size());
  }
};

/* a raster of 1100 × 1100 pixels in 25 tiles, after its overview pass */
void
MakeRaster(RasterHeightMap &map, unsigned width = 1100)
{
  FakeCodeStream stream(width, 1100, 256, 256,
                        [](unsigned x, unsigned y) { return int((x * 3 + y * 7) % 4000); });
  LoadOverview(map, stream);
}

/* the content of a cache file (after the stamp) */
std::string
SaveContent(const RasterTileCache &cache)
{
  StringOutput out;
  BufferedOutputStream os(out);
  cache.SaveCache(os);
  os.Flush();
  return out.data;
}

/* loads content; the error text, "refused" for a file of another
   version, or "" */
std::string
LoadContent(RasterHeightMap &map, const std::string &content)
{
  MemoryReader r(content.data(), content.size());
  BufferedReader br(r);
  try {
    return map.LoadCache(br) ? std::string{} : std::string{"refused"};
  } catch (const std::exception &e) {
    return e.what();
  }
}

template<typename T>
void
Poke(std::string &content, std::size_t offset, T value)
{
  std::memcpy(content.data() + offset, &value, sizeof(value));
}

void
ExpectSameRaster(const RasterHeightMap &a, const RasterHeightMap &b)
{
  const RasterTileCache &x = a.GetTileCache(), &y = b.GetTileCache();
  EXPECT_EQ(x.GetWidth(), y.GetWidth());
  EXPECT_EQ(x.GetHeight(), y.GetHeight());
  EXPECT_EQ(x.GetTileWidth(), y.GetTileWidth());
  EXPECT_EQ(x.GetTileHeight(), y.GetTileHeight());
  EXPECT_EQ(x.GetTileColumns(), y.GetTileColumns());
  EXPECT_EQ(x.GetTileRows(), y.GetTileRows());
  EXPECT_EQ(x.GetBounds(), y.GetBounds());

  ASSERT_EQ(x.GetSegments().size(), y.GetSegments().size());
  EXPECT_EQ(std::memcmp(x.GetSegments().data(), y.GetSegments().data(),
                        x.GetSegments().size_bytes()), 0);

  ASSERT_EQ(x.GetTileCount(), y.GetTileCount());
  for (unsigned i = 0; i < x.GetTileCount(); ++i) {
    const RasterTile &s = x.GetTile(i), &t = y.GetTile(i);
    EXPECT_EQ(s.GetStartX(), t.GetStartX());
    EXPECT_EQ(s.GetStartY(), t.GetStartY());
    EXPECT_EQ(s.GetEndX(), t.GetEndX());
    EXPECT_EQ(s.GetEndY(), t.GetEndY());
  }

  const RasterBuffer &o = x.GetOverview(), &p = y.GetOverview();
  ASSERT_EQ(o.GetWidth(), p.GetWidth());
  ASSERT_EQ(o.GetHeight(), p.GetHeight());
  EXPECT_EQ(std::memcmp(o.GetData(), p.GetData(), 2 * o.GetWidth() * o.GetHeight()), 0);

  EXPECT_EQ(a.GetProjection().GetXOffset(), b.GetProjection().GetXOffset());
  EXPECT_EQ(a.GetProjection().GetYScale(), b.GetProjection().GetYScale());
}

/* Through the file: written after the overview pass, read back whole. */
TEST(TerrainCacheFile, RoundTrip)
{
  TempDir dir;
  const std::string map_path = dir / "map.zpm";
  fs::copy_file(map_source, map_path);

  RasterTerrain first{ZipArchive(map_path.c_str())};
  MakeRaster(first.GetMap());
  first.SaveCache(dir.path.c_str(), map_path.c_str());

  const std::string file = ReadFile(dir / "terrain");
  ASSERT_GT(file.size(), 84u);
  EXPECT_EQ(file.substr(0, 4), "\x8b\x2f\x35\xab");
  EXPECT_FALSE(fs::exists(dir / "terrain.tmp"));

  RasterTerrain second{ZipArchive(map_path.c_str())};
  ASSERT_TRUE(second.LoadCache(dir.path.c_str(), map_path.c_str()));
  ExpectSameRaster(first.GetMap(), second.GetMap());

  for (unsigned i = 0; i < 50; ++i) {
    const GeoPoint p = PixelCenter(first.GetMap(), i * 21.5, i * 19.3);
    EXPECT_EQ(first.GetTerrainHeight(p), second.GetTerrainHeight(p));
    EXPECT_FALSE(second.GetTerrainHeight(p).IsInvalid());
  }

  /* the layout of the header */
  const std::string content = file.substr(20);
  EXPECT_EQ(content, SaveContent(first.GetMap().GetTileCache()));
  uint32_t u32;
  std::memcpy(&u32, content.data(), 4);
  EXPECT_EQ(u32, 11u);
  std::memcpy(&u32, content.data() + 4, 4);
  EXPECT_EQ(u32, 1100u);
  std::memcpy(&u32, content.data() + 24, 4);
  EXPECT_EQ(u32, first.GetMap().GetTileCache().GetSegments().size());
  double north;
  std::memcpy(&north, content.data() + 56, 8);
  EXPECT_DOUBLE_EQ(north, Angle::Degrees(47).Radians());
  /* 25 tile records and the end mark between the segments and the overview */
  EXPECT_EQ(content.size(), 64 + 8 * u32 + 25 * 20 + 4 + 2 * 69 * 69);
}

/* The stamp: a touched or changed map file makes the cache out of date
   (and it is deleted); a map file dated in the future is checked by its
   stamp alone. */
TEST(TerrainCacheFile, Stamp)
{
  TempDir dir;
  const std::string map_path = dir / "map.zpm";
  const std::string cache_path = dir / "terrain";
  fs::copy_file(map_source, map_path);

  RasterTerrain terrain{ZipArchive(map_path.c_str())};
  MakeRaster(terrain.GetMap());

  const FileCache cache{dir.path.c_str()};
  const auto load = [&] {
    return cache.Load("terrain", map_path.c_str()) != nullptr;
  };
  const auto save = [&] {
    terrain.SaveCache(dir.path.c_str(), map_path.c_str());
  };

  /* no cache, no source */
  EXPECT_FALSE(load());
  save();
  EXPECT_TRUE(load());
  EXPECT_EQ(cache.Load("terrain", (dir / "missing.zpm").c_str()), nullptr);
  EXPECT_EQ(cache.Load("terrain", dir.path.c_str()), nullptr);
  EXPECT_TRUE(fs::exists(cache_path));

  /* touched: newer than the cache */
  SetTime(cache_path, std::chrono::seconds(-100));
  SetTime(map_path, std::chrono::seconds(-10));
  EXPECT_FALSE(load());
  EXPECT_FALSE(fs::exists(cache_path));

  /* written again: current */
  save();
  EXPECT_TRUE(load());

  /* dated in the future: the stamp decides */
  SetTime(map_path, std::chrono::hours(24));
  save();
  SetTime(cache_path, std::chrono::seconds(-100));
  EXPECT_TRUE(load());

  /* another size with the same time */
  {
    const auto stamp = FileCache::GetStamp(map_path.c_str());
    std::ofstream(map_path, std::ios::binary | std::ios::app) << "x";
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = stamp->time / 1000000000;
    times[0].tv_nsec = times[1].tv_nsec = stamp->time % 1000000000;
    ASSERT_EQ(utimensat(AT_FDCWD, map_path.c_str(), times, 0), 0);
  }
  EXPECT_FALSE(load());
  EXPECT_FALSE(fs::exists(cache_path));

  /* a cache file shorter than its stamp, or with another magic */
  save();
  std::string file = ReadFile(cache_path);
  WriteFile(cache_path, file.substr(0, 19));
  EXPECT_FALSE(load());
  EXPECT_FALSE(fs::exists(cache_path));
  file[0] = 'X';
  WriteFile(cache_path, file);
  EXPECT_FALSE(load());
  EXPECT_FALSE(fs::exists(cache_path));

  /* no source: nothing to stamp */
  try {
    cache.Create("terrain", (dir / "missing.zpm").c_str());
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Cannot access cached file");
  }
}

/* A damaged or cut file never loads: each gives its message and leaves
   the raster empty, so that the full pass runs. */
TEST(TerrainCacheFile, Damage)
{
  RasterHeightMap good;
  MakeRaster(good);
  const std::string content = SaveContent(good.GetTileCache());
  const std::size_t n_segments = good.GetTileCache().GetSegments().size();
  const std::size_t records = 64 + 8 * n_segments;
  ASSERT_GE(n_segments, 4u);

  {
    RasterHeightMap map;
    EXPECT_EQ(LoadContent(map, content), "");
    ExpectSameRaster(good, map);
  }

  struct Case {
    const char *what;
    std::function<void(std::string &)> damage;
    const char *error;
  };

  const char *const header = "Malformed terrain cache header";
  const char *const bad_index = "Bad tile index";
  const char *const eof = "Unexpected end of file";

  const Case cases[] = {
    /* another version is refused without an error */
    {"version 10", [](std::string &c) { Poke<uint32_t>(c, 0, 10); }, "refused"},
    {"version 12", [](std::string &c) { Poke<uint32_t>(c, 0, 12); }, "refused"},
    {"width 0", [](std::string &c) { Poke<uint32_t>(c, 4, 0); }, header},
    {"width 1048577", [](std::string &c) { Poke<uint32_t>(c, 4, 1048577); }, header},
    {"height 0", [](std::string &c) { Poke<uint32_t>(c, 8, 0); }, header},
    {"tile width 0", [](std::string &c) { Poke<uint16_t>(c, 12, 0); }, header},
    {"tile height 16385", [](std::string &c) { Poke<uint16_t>(c, 14, 16385); }, header},
    {"1025 columns", [](std::string &c) { Poke<uint32_t>(c, 16, 1025); }, header},
    {"0 rows", [](std::string &c) { Poke<uint32_t>(c, 20, 0); }, header},
    {"0 segments", [](std::string &c) { Poke<uint32_t>(c, 24, 0); }, header},
    {"8193 segments", [](std::string &c) { Poke<uint32_t>(c, 24, 8193); }, header},
    {"west = east", [](std::string &c) { Poke<double>(c, 40, 0.2); Poke<double>(c, 32, 0.2); }, header},
    {"south = north", [](std::string &c) { Poke<double>(c, 48, 0.8); Poke<double>(c, 56, 0.8); }, header},
    {"north above pi", [](std::string &c) { Poke<double>(c, 56, 4.0); }, "Malformed terrain cache bounds"},
    {"west not a number", [](std::string &c) { Poke<double>(c, 32, NAN); }, "Malformed terrain cache bounds"},
    {"a tiling that leaves pixels out", [](std::string &c) { Poke<uint32_t>(c, 16, 4); }, header},
    {"more than 65535 tiles",
     [](std::string &c) { Poke<uint32_t>(c, 16, 1024); Poke<uint32_t>(c, 20, 64); }, header},
    {"a segment's tile beyond the tiles",
     [&](std::string &c) { Poke<uint16_t>(c, 64 + 8 * 1 + 4, 25); }, bad_index},
    {"a tile record's index beyond the tiles",
     [&](std::string &c) { Poke<uint32_t>(c, records, 25); }, bad_index},
    {"a rectangle ending before it starts",
     [&](std::string &c) { Poke<uint32_t>(c, records + 4 + 8, 0); Poke<uint32_t>(c, records + 4, 10); }, header},
    {"a rectangle outside the raster",
     [&](std::string &c) { Poke<uint32_t>(c, records + 4, 1000); Poke<uint32_t>(c, records + 4 + 8, 1101); }, header},
    {"a rectangle larger than a tile",
     [&](std::string &c) { Poke<uint32_t>(c, records + 4 + 12, 300); }, header},
    {"cut inside the header", [](std::string &c) { c.resize(40); }, eof},
    {"cut inside the segments", [&](std::string &c) { c.resize(records - 3); }, eof},
    {"cut inside a tile record", [&](std::string &c) { c.resize(records + 30); }, eof},
    {"cut before the end mark", [&](std::string &c) { c.resize(records + 25 * 20); }, eof},
    {"cut inside the overview", [](std::string &c) { c.resize(c.size() - 1); }, eof},
  };

  for (const auto &c : cases) {
    std::string damaged = content;
    c.damage(damaged);
    RasterHeightMap map;
    MakeRaster(map);
    EXPECT_EQ(LoadContent(map, damaged), c.error) << c.what;
    EXPECT_FALSE(map.IsDefined()) << c.what;
    EXPECT_EQ(map.GetTileCache().GetTileCount(), 0u) << c.what;
  }

  /* the other tile field values stay accepted: none, and the last tile */
  std::string fine = content;
  Poke<uint16_t>(fine, 64 + 4, 0xffff);
  Poke<uint16_t>(fine, 64 + 8 + 4, 24);
  RasterHeightMap map;
  EXPECT_EQ(LoadContent(map, fine), "");
}

/* What is written is read back, a small raster too (the demo map has
   720 × 360 pixels in one row of tiles); what could not be read back is
   not written, nor is a raster without bounds. */
TEST(TerrainCacheFile, Limits)
{
  for (const auto &[width, height, tile] : {std::tuple{720u, 360u, 256u},
                                           std::tuple{100u, 40u, 64u},
                                           std::tuple{1023u, 1100u, 256u}}) {
    FakeCodeStream stream(width, height, tile, tile,
                          [](unsigned x, unsigned y) { return int(x + 2 * y); });
    RasterHeightMap small;
    LoadOverview(small, stream);
    ASSERT_TRUE(small.IsDefined()) << width;
    RasterHeightMap map;
    EXPECT_EQ(LoadContent(map, SaveContent(small.GetTileCache())), "") << width;
    ExpectSameRaster(small, map);
  }

  {
    /* 1025 tile columns */
    FakeCodeStream stream(1025, 16, 1, 16, Plane);
    RasterHeightMap wide;
    LoadOverview(wide, stream);
    ASSERT_TRUE(wide.IsDefined());
    try {
      SaveContent(wide.GetTileCache());
      FAIL();
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Terrain too large for the cache");
    }
  }

  FakeCodeStream stream(1100, 1100, 256, 256, Plane, "no bounds here");
  RasterHeightMap unbounded;
  LoadOverview(unbounded, stream);
  EXPECT_FALSE(unbounded.IsDefined());
  try {
    SaveContent(unbounded.GetTileCache());
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Terrain invalid");
  }
}

} // namespace
