#include "support/FakeMapSlots.hpp"
#include "Weather/Radar/RadarOverlay.hpp"
#include "MovingMap/MapOverlay.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <set>
#include <vector>

using OPERA::CollectTiles;
using OPERA::RadarOverlayState;
using GeoBitmap::TileData;
using namespace std::chrono_literals;

namespace {

using DummyOverlay = StubOverlay;

using FakeMap = FakeMapSlots;

const RadarOverlayState::TimePoint T0 =
  std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} + 11h + 55min;

/** Downloads and places every wanted tile (with a picture). */
void
FillAll(RadarOverlayState &state, FakeMap &map)
{
  while (auto d = state.NextDownload(map)) {
    state.MarkOccupied(d->slot, d->tile);
    state.Place(d->slot, d->tile, *state.GetTime(),
                std::make_unique<DummyOverlay>(), map);
  }
}

} // namespace

TEST(RadarTiles, Neighbourhood)
{
  struct Case {
    const char *name;
    TileData tile;
    std::size_t count;
    std::vector<TileData> head;
  };
  const Case cases[] = {
    /* equal distances keep the order of the x-outer, y-inner scan */
    {"inside", {6, 33, 21}, 25,
     {{6, 33, 21}, {6, 32, 21}, {6, 33, 20}, {6, 33, 22}, {6, 34, 21},
      {6, 32, 20}}},
    /* the top row: two rows above the map are left out */
    {"top row", {4, 5, 0}, 15, {{4, 5, 0}, {4, 4, 0}, {4, 5, 1}, {4, 6, 0}}},
    {"one below the top", {4, 5, 1}, 20,
     {{4, 5, 1}, {4, 4, 1}, {4, 5, 0}, {4, 5, 2}, {4, 6, 1}}},
    {"bottom row", {3, 2, 7}, 15, {{3, 2, 7}, {3, 1, 7}, {3, 2, 6}, {3, 3, 7}}},
    /* columns wrap over the date line */
    {"west edge", {5, 0, 10}, 25,
     {{5, 0, 10}, {5, 31, 10}, {5, 0, 9}, {5, 0, 11}, {5, 1, 10}}},
    {"east edge", {5, 31, 10}, 25,
     {{5, 31, 10}, {5, 30, 10}, {5, 31, 9}, {5, 31, 11}, {5, 0, 10}}},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto tiles = CollectTiles(c.tile);
    ASSERT_EQ(tiles.size(), c.count);
    for (std::size_t i = 0; i < c.head.size(); ++i)
      EXPECT_EQ(tiles[i], c.head[i]) << i;

    std::set<std::tuple<unsigned, unsigned>> seen;
    int last_distance = 0;
    for (const auto &t : tiles) {
      EXPECT_EQ(t.zoom, c.tile.zoom);
      EXPECT_TRUE(seen.emplace(t.x, t.y).second) << t.x << "," << t.y;
      const int dy = int(t.y) - int(c.tile.y);
      const int n = 1 << c.tile.zoom;
      int dx = (int(t.x) - int(c.tile.x) + n) % n;
      if (dx > 2)
        dx -= n;
      EXPECT_LE(dx * dx, 4);
      EXPECT_GE(dx * dx + dy * dy, last_distance) << "not nearest first";
      last_distance = dx * dx + dy * dy;
    }
  }
}

TEST(RadarOverlayState, FillsSlotsNearestFirstAndStops)
{
  FakeMap map;
  RadarOverlayState state;
  state.Update({6, 33, 21}, T0);
  ASSERT_EQ(state.GetWanted().size(), 25u);

  auto d = state.NextDownload(map);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->tile, (TileData{6, 33, 21}));
  EXPECT_EQ(d->slot, 0u);

  FillAll(state, map);
  for (unsigned i = 0; i < OPERA::RADAR_SLOTS; ++i) {
    EXPECT_NE(map.Get(i), nullptr) << i;
    EXPECT_EQ(state.GetSlot(i).tile, state.GetWanted()[i]) << i;
  }
  EXPECT_TRUE(state.IsIdle(map));
  EXPECT_FALSE(state.NextDownload(map));

  /* the same reference and time changes nothing */
  state.Update({6, 33, 21}, T0);
  EXPECT_FALSE(state.NextDownload(map));
}

TEST(RadarOverlayState, TileWithoutEchoIsNotFetchedAgain)
{
  FakeMap map;
  RadarOverlayState state;
  state.Update({6, 33, 21}, T0);

  auto d = state.NextDownload(map);
  ASSERT_TRUE(d);
  state.MarkOccupied(d->slot, d->tile);
  state.Place(d->slot, d->tile, T0, nullptr, map);
  EXPECT_TRUE(state.GetSlot(d->slot).occupied);
  EXPECT_EQ(map.Get(d->slot), nullptr);

  auto next = state.NextDownload(map);
  ASSERT_TRUE(next);
  EXPECT_NE(next->tile, d->tile);
  EXPECT_NE(next->slot, d->slot);
}

TEST(RadarOverlayState, PictureReplacedInTheMapIsFetchedAgain)
{
  FakeMap map;
  RadarOverlayState state;
  state.Update({6, 33, 21}, T0);
  FillAll(state, map);

  /* another layer took slot 3 */
  map.Set(3, std::make_unique<DummyOverlay>());
  const MapOverlay *other = map.Get(3);

  auto d = state.NextDownload(map);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->tile, state.GetWanted()[3]);
  EXPECT_EQ(d->slot, 3u);
  /* clearing our slot leaves the other layer's picture alone */
  EXPECT_EQ(map.Get(3), other);
}

TEST(RadarOverlayState, ReusesOverlappingUnwantedSlotFirst)
{
  FakeMap map;
  RadarOverlayState state;
  state.Update({6, 33, 21}, T0);
  FillAll(state, map);

  /* one column east: the western column is no longer wanted */
  state.Update({6, 34, 21}, T0);
  auto d = state.NextDownload(map);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->tile, (TileData{6, 36, 21}));
  /* no unwanted tile overlaps column 36: the first unwanted slot */
  EXPECT_EQ(d->slot, 9u);
  EXPECT_EQ(state.GetSlot(d->slot).tile, TileData{});
  EXPECT_EQ(map.Get(d->slot), nullptr);

  /* one zoom level finer: the old coarse tiles overlap the new ones */
  FakeMap map2;
  RadarOverlayState fine;
  fine.Update({6, 33, 21}, T0);
  FillAll(fine, map2);
  fine.Update({7, 69, 43}, T0);
  auto f = fine.NextDownload(map2);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->tile, (TileData{7, 69, 43}));
  /* the slot of the coarse tile (34, 21), which covers it, before the
     first unwanted slot 0 */
  EXPECT_EQ(f->slot, 4u);
}

TEST(RadarOverlayState, NewCompositeRenewsEverySlot)
{
  FakeMap map;
  RadarOverlayState state;
  state.Update({6, 33, 21}, T0);
  FillAll(state, map);
  const MapOverlay *old0 = map.Get(0);

  state.Update({6, 33, 21}, T0 + 5min);
  auto d = state.NextDownload(map);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->tile, (TileData{6, 33, 21}));
  /* the old picture of that tile's slot makes room */
  EXPECT_EQ(d->slot, 0u);
  EXPECT_NE(map.Get(0), old0);
}

TEST(RadarOverlayState, FailuresRotateAndPause)
{
  FakeMap map;
  RadarOverlayState state;
  state.Update({6, 33, 21}, T0);
  const auto first = state.GetWanted().front();

  auto d = state.NextDownload(map);
  ASSERT_TRUE(d);
  state.MarkOccupied(d->slot, d->tile);
  state.Fail(d->slot, d->tile, map);
  EXPECT_EQ(state.GetWanted().back(), first);
  EXPECT_TRUE(state.GetSlot(d->slot).IsFree());
  EXPECT_EQ(state.GetFailures(), 1u);

  for (std::size_t i = 1; i < 25; ++i) {
    auto n = state.NextDownload(map);
    ASSERT_TRUE(n) << i;
    state.MarkOccupied(n->slot, n->tile);
    state.Fail(n->slot, n->tile, map);
  }
  /* as many failures as wanted tiles: paused until the count resets */
  EXPECT_FALSE(state.NextDownload(map));
  EXPECT_TRUE(state.IsIdle(map));
  EXPECT_EQ(state.GetWanted().front(), first);
  state.ResetFailures();
  EXPECT_TRUE(state.NextDownload(map));
}

TEST(RadarOverlayState, AgeLimit)
{
  struct Case {
    const char *name;
    std::optional<RadarOverlayState::TimePoint> now;
    bool removed;
  };
  const Case cases[] = {
    {"no clock", std::nullopt, false},
    {"exactly 1200 s", T0 + 1200s, false},
    {"1201 s", T0 + 1201s, true},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FakeMap map;
    RadarOverlayState state;
    state.Update({6, 33, 21}, T0);
    FillAll(state, map);

    EXPECT_EQ(state.CheckAge(c.now, map), c.removed);
    EXPECT_EQ(state.stale, c.removed);
    for (unsigned i = 0; i < OPERA::RADAR_SLOTS; ++i)
      EXPECT_EQ(map.Get(i) == nullptr, c.removed) << i;
    EXPECT_EQ(state.GetWanted().empty(), c.removed);
  }

  /* a fresh picture clears the stale flag */
  FakeMap map;
  RadarOverlayState state;
  state.Update({6, 33, 21}, T0);
  FillAll(state, map);
  ASSERT_TRUE(state.CheckAge(T0 + 30min, map));
  state.Update({6, 33, 21}, T0 + 25min);
  auto d = state.NextDownload(map);
  ASSERT_TRUE(d);
  state.Place(d->slot, d->tile, T0 + 25min, nullptr, map);
  EXPECT_TRUE(state.stale) << "no picture, nothing new shown";
  d = state.NextDownload(map);
  ASSERT_TRUE(d);
  state.Place(d->slot, d->tile, T0 + 25min, std::make_unique<DummyOverlay>(), map);
  EXPECT_FALSE(state.stale);
}
