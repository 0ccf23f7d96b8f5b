#include "WeatherForecasts/SkySight/LiveTiles.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>

using GeoBitmap::TileData;
using namespace SkySight;

namespace {

GeoBounds
World() noexcept
{
  return GeoBounds::FromEdges(Angle::Degrees(-179.9), Angle::Degrees(179.9),
                              Angle::Degrees(-84), Angle::Degrees(84));
}

/** A memo over a set of "z/x/y@t" names that exist. */
struct FakeCache {
  std::set<std::string> files;
  unsigned lookups = 0;

  static std::string Name(const TileData &t, std::int64_t time) {
    return fmt::format("{}/{}/{}@{}", t.zoom, t.x, t.y, time);
  }

  void Add(const TileData &t, std::int64_t time) {
    files.insert(Name(t, time));
  }

  LiveTileMemo Memo() {
    return LiveTileMemo{
      [](const TileData &t, std::int64_t time) {
        return AllocatedPath{Path{Name(t, time).c_str()}};
      },
      [this](Path p) {
        ++lookups;
        return files.contains(std::string{p.c_str()});
      }};
  }
};

constexpr std::int64_t T0 = 1780272000;

} // namespace

TEST(SkySightLiveTiles, Zoom)
{
  struct Case { unsigned map, min, max, expected; };
  const Case cases[] = {
    /* at the layer's minimum, and one finer: both at the minimum */
    {1, 1, 7, 1},
    {2, 1, 7, 1},
    {5, 1, 7, 4},
    /* one beyond the maximum still counts, then one coarser */
    {8, 1, 7, 7},
    {12, 1, 7, 7},
    {0, 3, 7, 3},
    /* a maximum of 20 gets no extra level */
    {20, 1, 20, 19},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.map << " in " << c.min << ".." << c.max);
    EXPECT_EQ(GetLiveTileZoom(c.map, c.min, c.max), c.expected);
  }
}

TEST(SkySightLiveTiles, Targets)
{
  /* the first row: only the rows 0, 1 and 2 (15 tiles) */
  auto targets = CollectLiveTileTargets({3, 4, 0}, World(), std::nullopt);
  ASSERT_EQ(targets.size(), 15u);
  std::set<std::uint32_t> rows;
  for (const auto &t : targets)
    rows.insert(t.y);
  EXPECT_EQ(rows, (std::set<std::uint32_t>{0, 1, 2}));
  /* nearest first; equal priorities in enumeration order (dx outer) */
  EXPECT_EQ(targets[0], (TileData{3, 4, 0}));
  EXPECT_EQ(targets[1], (TileData{3, 3, 0}));
  EXPECT_EQ(targets[2], (TileData{3, 4, 1}));
  EXPECT_EQ(targets[3], (TileData{3, 5, 0}));

  /* x = 0 takes its left neighbours from the right edge */
  targets = CollectLiveTileTargets({3, 0, 4}, World(), std::nullopt);
  ASSERT_EQ(targets.size(), 25u);
  std::set<std::uint32_t> columns;
  for (const auto &t : targets)
    columns.insert(t.x);
  EXPECT_EQ(columns, (std::set<std::uint32_t>{6, 7, 0, 1, 2}));

  /* only what overlaps the visible map and the region */
  const auto visible = GeoBitmap::GetTileBounds({6, 34, 21});
  targets = CollectLiveTileTargets({6, 34, 21}, visible, std::nullopt);
  EXPECT_LE(targets.size(), 9u);
  EXPECT_EQ(targets.front(), (TileData{6, 34, 21}));
  const auto region = GeoBitmap::GetTileBounds({6, 36, 21});
  targets = CollectLiveTileTargets({6, 34, 21}, World(), region);
  for (const auto &t : targets)
    EXPECT_GE(t.x, 35u);
}

TEST(SkySightLiveTiles, DisplayTime)
{
  struct Case { unsigned c0, c1, c2; std::int64_t expected; };
  const Case cases[] = {
    {0, 0, 0, 0},
    {3, 0, 0, T0},
    {3, 3, 0, T0},
    /* ten minutes ago more complete than now */
    {1, 4, 0, T0 - 600},
    /* twenty minutes ago beats both */
    {1, 2, 5, T0 - 1200},
    {0, 0, 1, T0 - 1200},
    {2, 2, 2, T0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.c0 << "," << c.c1 << "," << c.c2);
    EXPECT_EQ(ChooseLiveDisplayTime(T0, c.c0, c.c1, c.c2), c.expected);
  }
}

TEST(SkySightLiveTiles, PlanFallbacks)
{
  const auto visible = World();
  const auto targets = CollectLiveTileTargets({3, 4, 3}, visible, std::nullopt);
  ASSERT_EQ(targets.size(), 25u);

  FakeCache cache;
  /* only the tiles of ten minutes ago: shown while the current ones are
     wanted */
  for (const auto &t : targets)
    cache.Add(t, T0 - 600);
  auto memo = cache.Memo();
  auto plan = PlanLiveTiles(targets, T0, 1, visible, {}, memo);
  EXPECT_FALSE(plan.complete);
  EXPECT_EQ(plan.display_time, T0 - 600);
  EXPECT_EQ(plan.display.size(), 25u);
  for (bool c : plan.cached)
    EXPECT_FALSE(c);

  /* the current centre alone, its coarser parent cached: the parent
     goes beneath the exact tile */
  FakeCache cache2;
  cache2.Add(targets[0], T0);
  cache2.Add(GetAncestorTile(targets[1], 2), T0);
  auto memo2 = cache2.Memo();
  plan = PlanLiveTiles(targets, T0, 1, visible, {}, memo2);
  EXPECT_EQ(plan.display_time, T0);
  ASSERT_GE(plan.display.size(), 2u);
  EXPECT_EQ(plan.display.front().tile.zoom, 1u);
  EXPECT_EQ(plan.display.back().tile, targets[0]);
  EXPECT_TRUE(plan.cached[0]);
  EXPECT_FALSE(plan.complete);
  /* one ancestor, listed once although it stands in for many */
  std::set<std::string> seen;
  for (const auto &d : plan.display)
    EXPECT_TRUE(seen.insert(FakeCache::Name(d.tile, d.time)).second);

  /* the memo asks the file system once per tile and time */
  const unsigned lookups = cache2.lookups;
  for (const auto &t : targets)
    memo2.Exists(t, T0);
  EXPECT_EQ(cache2.lookups, lookups);

  /* a finer installed tile of the display time stays while the set is
     incomplete */
  std::vector<InstalledLiveTile> installed(1);
  installed[0].tile = {4, 8, 6};
  installed[0].time = T0;
  installed[0].path = AllocatedPath{Path{"finer"}};
  plan = PlanLiveTiles(targets, T0, 1, visible, installed, memo2);
  EXPECT_EQ(plan.display.back().tile, (TileData{4, 8, 6}));

  /* complete: nothing kept, every target exact */
  FakeCache full;
  for (const auto &t : targets)
    full.Add(t, T0);
  auto memo3 = full.Memo();
  plan = PlanLiveTiles(targets, T0, 1, visible, installed, memo3);
  EXPECT_TRUE(plan.complete);
  EXPECT_EQ(plan.display.size(), 25u);
  for (const auto &d : plan.display)
    EXPECT_EQ(d.tile.zoom, 3u);
}
