#include "TerrainTestUtil.hpp"
#include "Terrain/RasterTileCache.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Terrain/JPEG2000/MarkerSegment.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <shared_mutex>
#include <string>

using namespace TerrainTest;

namespace {

struct Overview {
  std::shared_mutex mutex;
  NullOperationEnvironment env;
  RasterTileCache cache;
  TerrainTileLoader loader{mutex, cache, true, false, env};
};

struct TileMode {
  std::shared_mutex mutex;
  NullOperationEnvironment env;
  RasterTileCache &cache;
  TerrainTileLoader loader{mutex, cache, false, true, env};

  explicit TileMode(RasterTileCache &_cache) :cache(_cache) {}
};

void
ExpectBounds(const GeoBounds &b, double w, double e, double s, double n)
{
  ASSERT_TRUE(b.IsValid());
  EXPECT_NEAR(b.GetWest().Degrees(), w, 1e-5);
  EXPECT_NEAR(b.GetEast().Degrees(), e, 1e-5);
  EXPECT_NEAR(b.GetSouth().Degrees(), s, 1e-5);
  EXPECT_NEAR(b.GetNorth().Degrees(), n, 1e-5);
}

/* The bounds comment: the marker followed by four numbers in degrees,
   each pair in either order. */
TEST(TerrainTileLoader, CommentBounds)
{
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
    {"Zeplor 5 10 45 47", true},
    {"Zeplor 10 5 47 45", true},
    {"made by a tool; Zeplor\t5.0 10 +45 4.7e1", true},
    {"Zeplor 5 10 45", false},
    {"Zeplor 5 10 45 north", false},
    {"Zeplor 5 10 45 nan", false},
    {"5 10 45 47", false},
    {"zeplor 5 10 45 47", false},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    Overview o;
    o.loader.ProcessComment(c.text.data(), c.text.size());
    if (c.valid)
      ExpectBounds(o.cache.GetBounds(), 5, 10, 45, 47);
    else
      EXPECT_FALSE(o.cache.GetBounds().IsValid());
  }

  /* refused: no data, a length above 1000000, any comment in tile mode */
  {
    Overview o;
    const std::string big = "Zeplor 5 10 45 47" + std::string(1000000, ' ');
    o.loader.ProcessComment(big.data(), big.size());
    o.loader.ProcessComment(nullptr, 0);
    EXPECT_FALSE(o.cache.GetBounds().IsValid());

    const std::string exact = "Zeplor 5 10 45 47" + std::string(1000000 - 17, ' ');
    o.loader.ProcessComment(exact.data(), exact.size());
    EXPECT_TRUE(o.cache.GetBounds().IsValid());
  }
  {
    RasterTileCache cache;
    TileMode t(cache);
    t.loader.ProcessComment("Zeplor 5 10 45 47", 17);
    EXPECT_FALSE(cache.GetBounds().IsValid());
  }
}

/* The segment index: the main header is one entry, each tile-part one
   entry that counts its header segments. */
TEST(TerrainTileLoader, SegmentIndex)
{
  using namespace J2kMarker;
  Overview o;
  o.loader.SetSize(2048, 2048, 256, 256, 8, 8);

  const auto segment = [&](long position, unsigned marker, int tile = -1) {
    o.loader.StartTile(position, marker);
    if (tile >= 0)
      o.loader.SetTilePart(tile);
  };

  segment(0, SOC);
  segment(2, SIZ);
  segment(50, COD);
  segment(70, QCD);
  segment(100, SOT, 3);
  segment(112, SOD);
  segment(900, SOT, 4);
  segment(912, COM);
  segment(930, SOD);
  segment(2000, EOC);

  const auto s = o.cache.GetSegments();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].file_offset, 0u);
  EXPECT_EQ(s[0].tile, MarkerSegmentInfo::NO_TILE);
  EXPECT_EQ(s[0].count, 3u);
  EXPECT_EQ(s[1].file_offset, 100u);
  EXPECT_EQ(s[1].tile, 3u);
  EXPECT_EQ(s[1].count, 1u);
  EXPECT_EQ(s[2].file_offset, 900u);
  EXPECT_EQ(s[2].tile, 4u);
  EXPECT_EQ(s[2].count, 2u);
  EXPECT_EQ(s[3].file_offset, 2000u);
  EXPECT_FALSE(s[3].IsTileSegment());

  EXPECT_EQ(o.cache.FindMarkerSegment(0), &s[0]);
  EXPECT_EQ(o.cache.FindMarkerSegment(1), &s[1]);
  EXPECT_EQ(o.cache.FindMarkerSegment(900), &s[2]);
  EXPECT_EQ(o.cache.FindMarkerSegment(2001), nullptr);
}

/* At most 8192 entries: the 8193rd marker is not indexed. */
TEST(TerrainTileLoader, SegmentIndexLimit)
{
  using namespace J2kMarker;
  Overview o;
  o.loader.SetSize(4096, 4096, 16, 16, 256, 256);

  long p = 0;
  for (unsigned t = 0; t < 8193; ++t, p += 100) {
    o.loader.StartTile(p, SOT);
    o.loader.SetTilePart(t);
  }

  const auto s = o.cache.GetSegments();
  ASSERT_EQ(s.size(), 8192u);
  EXPECT_EQ(s.back().tile, 8191u);
  EXPECT_EQ(s.back().file_offset, 8191u * 100);
}

/* In tile mode the decoder jumps from one wanted tile-part to the next
   and reads the merged segments without further jumps. */
TEST(TerrainTileLoader, SkipTiles)
{
  FakeCodeStream stream(2048, 1024, 256, 256, Plane);
  RasterHeightMap map;
  LoadOverview(map, stream);
  RasterTileCache &cache = map.GetTileCache();

  /* request tiles 5 and 9 (of 32) by polling around them */
  cache.PollTiles(5 * 256 + 128, 128, 0);
  std::set<unsigned> requested;
  for (unsigned i = 0; i < cache.GetTileCount(); ++i)
    if (cache.IsTileRequested(i))
      requested.insert(i);
  ASSERT_EQ(requested, (std::set<unsigned>{4, 5, 6, 12, 13, 14}));

  TileMode t(cache);
  ASSERT_TRUE(stream.Decode(t.loader));
  EXPECT_EQ(stream.delivered, (std::vector<unsigned>{4, 5, 6, 12, 13, 14}));
  /* the main header (5 segments), six tile-parts of two, and EOC: the
     other 26 tile-parts are jumped over */
  EXPECT_EQ(stream.n_markers_read, 5u + 12 + 1);

  for (unsigned i : requested)
    EXPECT_TRUE(cache.GetTile(i).IsLoaded()) << i;
  EXPECT_FALSE(cache.GetTile(7).IsLoaded());

  /* nothing requested: straight from the main header to EOC */
  cache.PollTiles(5 * 256 + 128, 128, 0);
  TileMode t2(cache);
  ASSERT_TRUE(stream.Decode(t2.loader));
  EXPECT_TRUE(stream.delivered.empty());
  EXPECT_EQ(stream.n_markers_read, 6u);
}

/* A cancel or a failure inside a callback ends decoding at the next
   marker segment. */
TEST(TerrainTileLoader, Failures)
{
  struct CancelEnv : NullOperationEnvironment {
    bool IsCancelled() const noexcept override { return true; }
  };

  {
    std::shared_mutex mutex;
    CancelEnv env;
    RasterTileCache cache;
    TerrainTileLoader loader(mutex, cache, true, false, env);
    EXPECT_EQ(loader.SkipTiles(0), -1);
  }

  /* more than 65535 tiles, and a tiling that leaves pixels out */
  for (const auto &[w, h, tw, th, across, down] :
         std::vector<std::array<unsigned, 6>>{{65536 * 16, 16, 16, 16, 65536, 1},
                                              {4096, 4096, 16, 16, 256, 256},
                                              {1000, 1000, 256, 256, 3, 4}}) {
    Overview o;
    o.loader.SetSize(w, h, tw, th, across, down);
    EXPECT_EQ(o.loader.SkipTiles(0), -1);
    EXPECT_THROW(o.loader.CheckError(), std::runtime_error);
    EXPECT_EQ(o.cache.GetWidth(), 0u);
  }

  /* the largest tiling that fits */
  Overview o;
  o.loader.SetSize(65535 * 16, 16, 16, 16, 65535, 1);
  EXPECT_EQ(o.loader.SkipTiles(0), 0);
  EXPECT_EQ(o.cache.GetTileCount(), 65535u);
}

/* Tile samples: the overview takes one in 16; tile mode copies only
   requested tiles; missing parts of a short matrix are no data. */
TEST(TerrainTileLoader, PutTileData)
{
  FakeCodeStream stream(1100, 600, 256, 256, Plane);
  RasterHeightMap map;
  LoadOverview(map, stream);
  const RasterTileCache &cache = map.GetTileCache();

  EXPECT_EQ(cache.GetTileCount(), 15u);
  const RasterBuffer &overview = cache.GetOverview();
  EXPECT_EQ(overview.GetWidth(), 69u);
  EXPECT_EQ(overview.GetHeight(), 38u);
  for (unsigned y = 0; y < 38; ++y)
    for (unsigned x = 0; x < 69; ++x)
      ASSERT_EQ(overview.Get(x, y), Plane(16 * x, 16 * y)) << x << "," << y;

  const RasterTile &last = cache.GetTile(14);
  EXPECT_EQ(last.GetStartX(), 1024u);
  EXPECT_EQ(last.GetStartY(), 512u);
  EXPECT_EQ(last.GetWidth(), 76u);
  EXPECT_EQ(last.GetHeight(), 88u);
  for (unsigned i = 0; i < 15; ++i)
    EXPECT_FALSE(cache.GetTile(i).IsLoaded());

  /* tile mode: tile 1 requested, tile 2 not */
  map.GetTileCache().PollTiles(300, 10, 0);
  ASSERT_TRUE(cache.IsTileRequested(1));
  ASSERT_FALSE(cache.IsTileRequested(3));
  TileMode t(map.GetTileCache());

  SampleMatrix short_matrix;
  ASSERT_TRUE(short_matrix.Create(10, 20));
  short_matrix.Fill(-12);
  t.loader.PutTileData(1, 256, 0, 512, 256, short_matrix);
  t.loader.PutTileData(3, 768, 0, 1024, 256, short_matrix);
  EXPECT_FALSE(cache.GetTile(3).IsLoaded());

  const RasterTile &tile = cache.GetTile(1);
  ASSERT_TRUE(tile.IsLoaded());
  EXPECT_EQ(tile.GetHeight(256 + 19, 9).GetValue(), -12);
  EXPECT_EQ(tile.GetHeight(256 + 20, 9), TerrainHeight::Invalid());
  EXPECT_EQ(tile.GetHeight(256, 10), TerrainHeight::Invalid());
  EXPECT_EQ(tile.GetHeight(255, 0), TerrainHeight::Invalid());

  /* overview and tiles at once: every tile, samples truncated to 16 bits */
  FakeCodeStream wide(1100, 600, 256, 256,
                      [](unsigned x, unsigned) { return x == 5 ? 70000 : 1; });
  RasterHeightMap all;
  LoadOverview(all, wide, true);
  for (unsigned i = 0; i < 15; ++i)
    EXPECT_TRUE(all.GetTileCache().GetTile(i).IsLoaded());
  EXPECT_EQ(all.GetTileCache().GetHeight(5, 0).GetValue(), int16_t(70000 - 65536));
}

/* Visibility, release and requests of a poll. */
TEST(RasterTileCache, PollTiles)
{
  /* 600 loaded tiles of 16 × 16 pixels: the 88 farthest are released */
  {
    FakeCodeStream stream(30 * 16, 20 * 16, 16, 16, Plane);
    RasterHeightMap map;
    LoadOverview(map, stream, true);
    RasterTileCache &cache = map.GetTileCache();
    ASSERT_EQ(cache.GetTileCount(), 600u);

    EXPECT_FALSE(cache.PollTiles(8, 8, 0));
    EXPECT_FALSE(cache.IsDirty());

    std::vector<unsigned> kept, released;
    unsigned max_kept = 0, min_released = UINT32_MAX;
    for (unsigned i = 0; i < 600; ++i) {
      const RasterTile &t = cache.GetTile(i);
      if (t.IsLoaded()) {
        kept.push_back(i);
        max_kept = std::max(max_kept, t.GetDistance());
      } else {
        released.push_back(i);
        min_released = std::min(min_released, t.GetDistance());
      }
    }
    EXPECT_EQ(kept.size(), 512u);
    EXPECT_EQ(released.size(), 88u);
    EXPECT_LE(max_kept, min_released);
    EXPECT_EQ(cache.GetActiveTiles().size(), 512u);
  }

  /* 20 missing tiles within the radius: the 16 nearest are requested
     and more remain */
  {
    FakeCodeStream stream(5 * 64, 4 * 64, 64, 64, Plane);
    RasterHeightMap map;
    LoadOverview(map, stream);
    RasterTileCache &cache = map.GetTileCache();
    ASSERT_EQ(cache.GetTileCount(), 20u);

    EXPECT_TRUE(cache.PollTiles(0, 0, 1000));
    EXPECT_TRUE(cache.IsDirty());
    unsigned n = 0, max_requested = 0, min_other = UINT32_MAX;
    for (unsigned i = 0; i < 20; ++i) {
      const RasterTile &t = cache.GetTile(i);
      if (t.IsRequested()) {
        ++n;
        max_requested = std::max(max_requested, t.GetDistance());
      } else
        min_other = std::min(min_other, t.GetDistance());
    }
    EXPECT_EQ(n, 16u);
    EXPECT_LE(max_requested, min_other);

    /* 16 missing: all requested, nothing left over */
    FakeCodeStream small(4 * 64, 4 * 64, 64, 64, Plane);
    RasterHeightMap map16;
    LoadOverview(map16, small);
    EXPECT_TRUE(map16.GetTileCache().PollTiles(0, 0, 1000));
    EXPECT_FALSE(map16.GetTileCache().IsDirty());
  }

  /* tiles beyond the radius + 256 are not listed; an empty tile never */
  {
    FakeCodeStream stream(4096, 512, 512, 512, Plane);
    RasterHeightMap map;
    LoadOverview(map, stream);
    RasterTileCache &cache = map.GetTileCache();
    EXPECT_TRUE(cache.PollTiles(100, 100, 0));
    /* distances: tile 0 min(100, 412) = 100; tile 1: |100 - 512| = 412 */
    EXPECT_EQ(cache.GetActiveTiles().size(), 1u);
    EXPECT_TRUE(cache.PollTiles(100, 100, 200));
    EXPECT_EQ(cache.GetActiveTiles().size(), 2u);
  }
}

/* The active list holds at most 4096 entries, scanned from the last
   tile; tiles the scan did not reach are released and not requested. */
TEST(RasterTileCache, ActiveListCap)
{
  FakeCodeStream stream(100 * 16, 50 * 16, 16, 16, Plane);
  RasterHeightMap map;
  LoadOverview(map, stream);
  RasterTileCache &cache = map.GetTileCache();
  ASSERT_EQ(cache.GetTileCount(), 5000u);

  /* tile 0 loaded by a small poll at the raster's corner */
  cache.PollTiles(0, 0, 0);
  ASSERT_TRUE(cache.IsTileRequested(0));
  TileMode t(cache);
  ASSERT_TRUE(stream.Decode(t.loader));
  cache.FinishTileUpdate();
  ASSERT_TRUE(cache.GetTile(0).IsLoaded());

  /* a radius that covers everything: only the last 4096 tiles are seen */
  EXPECT_TRUE(cache.PollTiles(0, 0, 100000));
  EXPECT_EQ(cache.GetActiveTiles().size(), 512u);
  EXPECT_FALSE(cache.GetTile(0).IsLoaded());
  unsigned n = 0;
  for (unsigned i = 0; i < 5000; ++i) {
    if (cache.IsTileRequested(i)) {
      ++n;
      EXPECT_GE(i, 5000u - 4096);
    }
  }
  EXPECT_EQ(n, 16u);
}

} // namespace
