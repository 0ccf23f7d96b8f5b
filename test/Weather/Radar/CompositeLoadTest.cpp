#include "TiffBuilder.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "Weather/Radar/Composite.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "support/TempDir.hpp"
#include "support/ScopedCache.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace NetTest;
using namespace TiffBuilder;
using Response = FakeHttpServer::Response;

namespace {

constexpr unsigned TILE = 8;
constexpr unsigned ACROSS = 5;
constexpr unsigned N_TILES = ACROSS * ACROSS;

/** The dBZ of every sample of tile @p i. */
constexpr float
TileValue(unsigned i) noexcept
{
  return 19.f + 2.f * float(i % 15);
}

/**
 * A composite of 40 x 40 pixels in 25 tiles of 8 x 8 and an overview
 * without a scale tag; tile 7 has no bytes.
 */
struct CompositeFile {
  std::string bytes;
  std::vector<std::uint32_t> offsets, counts;
};

CompositeFile
MakeFile(bool big_endian,
         std::function<void(std::vector<std::uint32_t> &counts)> damage = {})
{
  const Writer w{big_endian};
  CompositeFile f;
  std::string data;
  for (unsigned i = 0; i < N_TILES; ++i) {
    const std::string tile = i == 7 ? std::string{}
      : DeflatedTile(w, TILE * TILE, TileValue(i));
    f.offsets.push_back(std::uint32_t(16384 + data.size()));
    f.counts.push_back(std::uint32_t(tile.size()));
    data += tile;
  }
  const std::uint32_t overview_offset = std::uint32_t(16384 + data.size());
  const std::string overview = DeflatedTile(w, TILE * TILE, 50.f);
  data += overview;

  auto counts = f.counts;
  if (damage)
    damage(counts);

  auto overview_tags = LevelTags(w, 20, 20, TILE, {overview_offset},
                                 {std::uint32_t(overview.size())}, 0, 0, 0);
  /* 52.5 N 13.4 E in the middle of the raster */
  const auto centre = OPERA::Project(52.5, 13.4);
  f.bytes = w.Build({LevelTags(w, 40, 40, TILE, f.offsets, counts,
                               1000, centre.x - 20000, centre.y + 20000),
                     overview_tags},
                    data);
  return f;
}

struct CompositeLoad : LoopFixture {
  FakeHttpServer server;
  OPERA::RadarComposite composite;

  void Serve(const std::string &path, const CompositeFile &f) {
    server.Route(path, Response::Ranges(f.bytes));
  }

  bool LoadHeader(const std::string &path) {
    return RunTask(OPERA::CoLoadHeader(curl, composite, server.Url(path)));
  }

  bool LoadTile(unsigned level, unsigned tile) {
    return RunTask(OPERA::CoLoadTile(curl, composite, level, tile));
  }

  std::string TileFailure(unsigned level, unsigned tile) {
    try {
      EXPECT_TRUE(LoadTile(level, tile));
    } catch (const std::exception &e) {
      return e.what();
    }
    return {};
  }

  std::vector<std::string> Ranges() const {
    std::vector<std::string> v;
    for (const auto &r : server.GetRequests())
      v.push_back(r.Header("Range"));
    return v;
  }
};

std::string
RangeOf(const CompositeFile &f, unsigned tile)
{
  return "bytes=" + std::to_string(f.offsets[tile]) + "-" +
    std::to_string(f.offsets[tile] + f.counts[tile] - 1);
}

} // namespace

TEST_F(CompositeLoad, FetchesTheHeaderOnceAndEachTileOnce)
{
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    const std::string path = big ? "/mm.tiff" : "/ii.tiff";
    const auto file = MakeFile(big);
    Serve(path, file);
    const std::size_t before = server.CountRequests();

    ASSERT_TRUE(LoadHeader(path));
    ASSERT_TRUE(LoadHeader(path));
    ASSERT_TRUE(composite.IsValid());
    EXPECT_EQ(composite.big_endian, big);
    ASSERT_EQ(composite.levels.size(), 2u);
    EXPECT_DOUBLE_EQ(composite.levels[1].scale, 2000);

    ASSERT_TRUE(LoadTile(0, 3));
    ASSERT_TRUE(LoadTile(0, 3));
    /* no bytes: nothing asked */
    ASSERT_TRUE(LoadTile(0, 7));
    ASSERT_TRUE(LoadTile(1, 0));

    const auto ranges = Ranges();
    ASSERT_EQ(ranges.size() - before, 3u);
    EXPECT_EQ(ranges[before], "bytes=0-16383");
    EXPECT_EQ(ranges[before + 1], RangeOf(file, 3));

    const auto *t3 = composite.FindTile(0, 3);
    ASSERT_NE(t3, nullptr);
    ASSERT_EQ(t3->classes.size(), TILE * TILE);
    const int expected = OPERA::ClassifyReflectivity(TileValue(3));
    for (auto c : t3->classes)
      ASSERT_EQ(c, expected);
    EXPECT_EQ(composite.FindTile(0, 7), nullptr);
    ASSERT_NE(composite.FindTile(1, 0), nullptr);
    EXPECT_EQ(composite.FindTile(1, 0)->classes[0],
              OPERA::ClassifyReflectivity(50.f));
  }

  /* another URL drops what the old one held */
  EXPECT_EQ(composite.url, server.Url("/mm.tiff"));
  Serve("/ii.tiff", MakeFile(false));
  ASSERT_TRUE(LoadHeader("/ii.tiff"));
  EXPECT_FALSE(composite.big_endian);
  EXPECT_TRUE(composite.source_tiles.empty());
}

TEST_F(CompositeLoad, OnlyTheCoveringTilesAreFetched)
{
  const auto file = MakeFile(false);
  Serve("/c.tiff", file);
  ASSERT_TRUE(LoadHeader("/c.tiff"));

  /* 52.5 N 13.4 E is pixel (20, 20), in tile 12; the next pixels
     across and down start tile 13 and 17 */
  const auto near = [](double dlon, double dlat) {
    return GeoBounds{GeoPoint{Angle::Degrees(13.4 - dlon), Angle::Degrees(52.5 + dlat)},
                     GeoPoint{Angle::Degrees(13.4 + dlon), Angle::Degrees(52.5 - dlat)}};
  };
  const GeoBounds small = near(0.02, 0.015);
  const auto tiles = composite.CoveringTiles(0, small);
  ASSERT_EQ(tiles, (std::vector<unsigned>{12}));

  const GeoBounds wide = near(0.1, 0.06);
  EXPECT_EQ(composite.CoveringTiles(0, wide),
            (std::vector<unsigned>{6, 8, 11, 12, 13, 16, 17, 18}));

  const std::size_t before = server.CountRequests();
  for (unsigned tile : tiles)
    ASSERT_TRUE(LoadTile(0, tile));
  const auto ranges = Ranges();
  ASSERT_EQ(ranges.size() - before, 1u);
  EXPECT_EQ(ranges.back(), RangeOf(file, 12));

  /* what is held draws in the tile's colour, all of it */
  bool any_echo = false;
  const auto rgba = composite.RenderPixels(0, small, 4, 4, any_echo);
  ASSERT_EQ(rgba.size(), 4u * 4 * 4);
  EXPECT_TRUE(any_echo);
  const auto rgb = OPERA::LevelColour(OPERA::ClassifyReflectivity(TileValue(12)));
  EXPECT_EQ(rgba[0], rgb >> 16);
  EXPECT_EQ(rgba[1], (rgb >> 8) & 0xff);
  EXPECT_EQ(rgba[2], rgb & 0xff);
  EXPECT_EQ(rgba[3], 255);
}

TEST_F(CompositeLoad, SeventeenthTileEvictsTheOldest)
{
  const auto file = MakeFile(false);
  Serve("/e.tiff", file);
  ASSERT_TRUE(LoadHeader("/e.tiff"));

  std::vector<unsigned> tiles;
  for (unsigned i = 0; tiles.size() < 17; ++i)
    if (i != 7)
      tiles.push_back(i);

  for (unsigned i = 0; i < 16; ++i)
    ASSERT_TRUE(LoadTile(0, tiles[i]));
  EXPECT_EQ(composite.source_tiles.size(), 16u);
  ASSERT_TRUE(LoadTile(0, tiles[16]));
  EXPECT_EQ(composite.source_tiles.size(), 16u);
  EXPECT_EQ(composite.FindTile(0, tiles[0]), nullptr);
  EXPECT_NE(composite.FindTile(0, tiles[1]), nullptr);
  EXPECT_NE(composite.FindTile(0, tiles[16]), nullptr);
  /* one header and 17 tiles */
  EXPECT_EQ(server.CountRequests(), 18u);
}

TEST_F(CompositeLoad, DamagedTileCountsAndServers)
{
  struct Case {
    const char *name;
    std::function<void(std::vector<std::uint32_t> &)> damage;
    unsigned tile;
    const char *error;
    bool fetched;
  };
  const Case cases[] = {
    /* the byte count from the header is checked before any request */
    {"4 GiB", [](auto &c){ c[4] = 0xffffffff; }, 4,
     "Unusable radar image", false},
    {"just above the Deflate bound",
     [](auto &c){ c[4] = std::uint32_t(compressBound(4194304 * 4) + 1); }, 4,
     "Unusable radar image", false},
    {"tile beyond the offsets", {}, N_TILES, "Unusable radar image", false},
    /* the last tile announced longer than the file */
    {"past the end", [](auto &c){ c[24] += 100; }, 24,
     "Truncated radar image", true},
    /* a count that cuts the Deflate stream */
    {"cut stream", [](auto &c){ c[4] /= 2; }, 4, "Damaged radar image", true},
  };
  unsigned n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/damaged" + std::to_string(n++) + ".tiff";
    Serve(path, MakeFile(false, c.damage));
    composite.Clear();
    ASSERT_TRUE(LoadHeader(path));
    const std::size_t before = server.CountRequests();
    EXPECT_EQ(TileFailure(0, c.tile), c.error);
    EXPECT_EQ(server.CountRequests() - before, c.fetched ? 1u : 0u);
    EXPECT_TRUE(composite.source_tiles.empty());
  }

  EXPECT_EQ(TileFailure(2, 0), "Unusable radar image");

  /* a server without byte ranges */
  Response whole = Response::Ranges(MakeFile(false).bytes);
  whole.ranges_as_200 = true;
  server.Route("/whole.tiff", whole);
  composite.Clear();
  try {
    LoadHeader("/whole.tiff");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "The server does not serve byte ranges");
  }
  EXPECT_FALSE(composite.IsValid());
}

namespace {

/** $XDG_CACHE_HOME and the data path in a temporary folder. */
struct ScopedCache : TestUtil::ScopedCache {
  ScopedCache() : TestUtil::ScopedCache("radar-cache") {}
};

struct CountingEnvironment final : NullOperationEnvironment {
  std::vector<unsigned> ranges, positions;

  void SetProgressRange(unsigned r) noexcept override { ranges.push_back(r); }
  void SetProgressPosition(unsigned p) noexcept override { positions.push_back(p); }
};

} // namespace

struct RadarArea : CompositeLoad {
  ScopedCache cache;
  CountingEnvironment env;
  AllocatedPath result;

  const std::chrono::system_clock::time_point now =
    std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} +
    std::chrono::hours{12} + std::chrono::minutes{3};

  Co::Task<void> Area(GeoBounds box, unsigned w, unsigned h,
                      std::chrono::system_clock::time_point t) {
    result = co_await OPERA::CoRenderArea(curl, box, w, h,
                                          server.Url("/openradar-24h"), t, env);
  }

  std::string AreaFailure(GeoBounds box, std::chrono::system_clock::time_point t) {
    try {
      EXPECT_TRUE(RunTask(Area(box, 10, 10, t)));
    } catch (const std::exception &e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(RadarArea, FetchesTheCompositeOfTheClockAndDrawsTheArea)
{
  const auto file = MakeFile(false);
  Serve("/openradar-24h/2026/06/01/OPERA/COMP/OPERA@20260601T1155@0@DBZH.tiff",
        file);

  const GeoBounds box{GeoPoint{Angle::Degrees(13.3), Angle::Degrees(52.56)},
                      GeoPoint{Angle::Degrees(13.5), Angle::Degrees(52.44)}};
  ASSERT_TRUE(RunTask(Area(box, 64, 48, now)));
  EXPECT_EQ(std::string{result.c_str()},
            (cache.root / "Zeplor" / "opera" / "area.png").string());
  EXPECT_TRUE(std::filesystem::exists(result.c_str()));

  /* the header and the 3 x 3 tiles around the centre but the empty
     one, counted */
  EXPECT_EQ(server.CountRequests(), 9u);
  EXPECT_EQ(env.ranges, (std::vector<unsigned>{8}));
  EXPECT_EQ(env.positions, (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8}));

  struct Case { const char *name; GeoBounds box; std::chrono::system_clock::time_point t;
                const char *error; };
  const Case cases[] = {
    {"no box", GeoBounds::Invalid(), now, "No map area to cover"},
    {"no clock", box, std::chrono::system_clock::time_point{}, "The clock is not set"},
    {"elsewhere", GeoBounds{GeoPoint{Angle::Degrees(-10), Angle::Degrees(40)},
                            GeoPoint{Angle::Degrees(-9), Angle::Degrees(39)}},
     now, "Outside the radar composite"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AreaFailure(c.box, c.t), c.error);
  }
}
