#include "Terrain/JPEG2000/PacketIterator.hpp"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace {

using Packet = std::tuple<unsigned, unsigned, unsigned, unsigned>;

struct ComponentSpec {
  unsigned hstep, vstep;
  unsigned num_resolutions;

  /** per level */
  std::vector<std::pair<unsigned, unsigned>> pp;
};

uint64_t
CeilDiv(uint64_t a, uint64_t b)
{
  return (a + b - 1) / b;
}

struct Tile {
  uint32_t x0, y0, x1, y1;
  std::vector<ComponentSpec> components;
  unsigned num_layers;

  std::vector<J2kPacketIterator::Component> Levels() const {
    std::vector<J2kPacketIterator::Component> result;
    for (const auto &c : components) {
      J2kPacketIterator::Component pc;
      pc.hstep = c.hstep;
      pc.vstep = c.vstep;
      const unsigned nl = c.num_resolutions - 1;
      const uint64_t tcx0 = CeilDiv(x0, c.hstep), tcx1 = CeilDiv(x1, c.hstep);
      const uint64_t tcy0 = CeilDiv(y0, c.vstep), tcy1 = CeilDiv(y1, c.vstep);
      for (unsigned r = 0; r < c.num_resolutions; ++r) {
        J2kPacketIterator::Level level;
        level.ppx = c.pp[r].first;
        level.ppy = c.pp[r].second;
        level.x0 = CeilDiv(tcx0, uint64_t(1) << (nl - r));
        level.x1 = CeilDiv(tcx1, uint64_t(1) << (nl - r));
        level.y0 = CeilDiv(tcy0, uint64_t(1) << (nl - r));
        level.y1 = CeilDiv(tcy1, uint64_t(1) << (nl - r));
        if (level.x0 < level.x1 && level.y0 < level.y1) {
          level.num_precincts_h = CeilDiv(level.x1, 1u << level.ppx) - (level.x0 >> level.ppx);
          level.num_precincts_v = CeilDiv(level.y1, 1u << level.ppy) - (level.y0 >> level.ppy);
        }
        pc.levels.push_back(level);
      }
      result.push_back(std::move(pc));
    }
    return result;
  }
};

/**
 * The progression loops of ISO/IEC 15444-1 B.12 written out plainly: every
 * position of the tile is tried in the position-driven orders.
 */
std::vector<Packet>
Reference(const Tile &tile, unsigned order,
          const std::vector<J2kProgressionChange> &changes)
{
  const auto levels = tile.Levels();
  std::map<std::tuple<unsigned, unsigned, unsigned>, unsigned> counters;
  std::vector<Packet> result;

  unsigned max_res = 0;
  for (const auto &c : tile.components)
    max_res = std::max(max_res, c.num_resolutions);

  auto volumes = changes;
  volumes.push_back({order, 0, max_res, 0, unsigned(tile.components.size()),
                     tile.num_layers});

  auto packet = [&](unsigned l, unsigned r, unsigned c, unsigned p) {
    if (l >= tile.num_layers)
      return;
    auto &counter = counters[{c, r, p}];
    if (l >= counter) {
      counter = l + 1;
      result.emplace_back(l, r, c, p);
    }
  };

  auto num_precincts = [&](unsigned c, unsigned r) {
    const auto &level = levels[c].levels[r];
    return level.num_precincts_h * level.num_precincts_v;
  };

  /* the precinct visited at (x, y), or -1 */
  auto precinct_at = [&](unsigned c, unsigned r, uint64_t x, uint64_t y) -> long {
    const auto &comp = levels[c];
    const auto &level = comp.levels[r];
    const unsigned nl = comp.levels.size() - 1;
    const unsigned s = nl - r;
    const bool xcond = x % (uint64_t(comp.hstep) << (level.ppx + s)) == 0 ||
      (x == tile.x0 && (uint64_t(level.x0) << s) % (uint64_t(1) << (level.ppx + s)) != 0);
    const bool ycond = y % (uint64_t(comp.vstep) << (level.ppy + s)) == 0 ||
      (y == tile.y0 && (uint64_t(level.y0) << s) % (uint64_t(1) << (level.ppy + s)) != 0);
    if (!xcond || !ycond || level.num_precincts_h == 0)
      return -1;
    const int64_t i = int64_t(CeilDiv(x, uint64_t(comp.hstep) << s) >> level.ppx) -
      int64_t(level.x0 >> level.ppx);
    const int64_t j = int64_t(CeilDiv(y, uint64_t(comp.vstep) << s) >> level.ppy) -
      int64_t(level.y0 >> level.ppy);
    if (i < 0 || i >= level.num_precincts_h || j < 0 || j >= level.num_precincts_v)
      return -1;
    return long(i + j * level.num_precincts_h);
  };

  for (const auto &v : volumes) {
    const unsigned ce = std::min<unsigned>(v.last_component, tile.components.size());
    const unsigned re = v.last_resolution;
    const unsigned le = v.last_layer;
    auto has = [&](unsigned c, unsigned r) {
      return r < tile.components[c].num_resolutions;
    };

    switch (v.order) {
    case J2kProgression::LRCP:
      for (unsigned l = 0; l < le; ++l)
        for (unsigned r = v.first_resolution; r < re; ++r)
          for (unsigned c = v.first_component; c < ce; ++c)
            if (has(c, r))
              for (unsigned p = 0; p < num_precincts(c, r); ++p)
                packet(l, r, c, p);
      break;

    case J2kProgression::RLCP:
      for (unsigned r = v.first_resolution; r < re; ++r)
        for (unsigned l = 0; l < le; ++l)
          for (unsigned c = v.first_component; c < ce; ++c)
            if (has(c, r))
              for (unsigned p = 0; p < num_precincts(c, r); ++p)
                packet(l, r, c, p);
      break;

    case J2kProgression::RPCL:
      for (unsigned r = v.first_resolution; r < re; ++r)
        for (uint64_t y = tile.y0; y < tile.y1; ++y)
          for (uint64_t x = tile.x0; x < tile.x1; ++x)
            for (unsigned c = v.first_component; c < ce; ++c)
              if (has(c, r))
                if (long p = precinct_at(c, r, x, y); p >= 0)
                  for (unsigned l = 0; l < le; ++l)
                    packet(l, r, c, p);
      break;

    case J2kProgression::PCRL:
      for (uint64_t y = tile.y0; y < tile.y1; ++y)
        for (uint64_t x = tile.x0; x < tile.x1; ++x)
          for (unsigned c = v.first_component; c < ce; ++c)
            for (unsigned r = v.first_resolution; r < re; ++r)
              if (has(c, r))
                if (long p = precinct_at(c, r, x, y); p >= 0)
                  for (unsigned l = 0; l < le; ++l)
                    packet(l, r, c, p);
      break;

    case J2kProgression::CPRL:
      for (unsigned c = v.first_component; c < ce; ++c)
        for (uint64_t y = tile.y0; y < tile.y1; ++y)
          for (uint64_t x = tile.x0; x < tile.x1; ++x)
            for (unsigned r = v.first_resolution; r < re; ++r)
              if (has(c, r))
                if (long p = precinct_at(c, r, x, y); p >= 0)
                  for (unsigned l = 0; l < le; ++l)
                    packet(l, r, c, p);
      break;
    }
  }

  return result;
}

std::vector<Packet>
Iterate(const Tile &tile, unsigned order,
        const std::vector<J2kProgressionChange> &changes)
{
  J2kPacketIterator it(tile.x0, tile.y0, tile.x1, tile.y1, tile.Levels(),
                       order, tile.num_layers, changes);
  std::vector<Packet> result;
  while (it.Next()) {
    EXPECT_EQ(it.GetPacketIndex(), long(result.size()));
    result.emplace_back(it.GetLayer(), it.GetResolution(), it.GetComponent(),
                        it.GetPrecinct());
    if (result.size() > 1000000)
      break;
  }
  return result;
}

} // namespace

/* A small tile by hand: two levels, 2 × 1 precincts at level 1. */
TEST(J2kPacketIterator, LayerResolutionOrders)
{
  const Tile tile{0, 0, 16, 8,
                  {{1, 1, 2, {{15, 15}, {3, 15}}}},
                  2};

  EXPECT_EQ(Iterate(tile, J2kProgression::LRCP, {}),
            (std::vector<Packet>{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 1},
                                 {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 1}}));
  EXPECT_EQ(Iterate(tile, J2kProgression::RLCP, {}),
            (std::vector<Packet>{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                                 {0, 1, 0, 1}, {1, 1, 0, 0}, {1, 1, 0, 1}}));
  EXPECT_EQ(Iterate(tile, J2kProgression::RPCL, {}),
            (std::vector<Packet>{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                                 {1, 1, 0, 0}, {0, 1, 0, 1}, {1, 1, 0, 1}}));
}

/* Progression changes: an empty range of layers yields nothing and the
   next volume goes on; overlapping volumes never repeat a packet; the
   default volume brings what is left. */
TEST(J2kPacketIterator, ProgressionChanges)
{
  const Tile tile{0, 0, 8, 8, {{1, 1, 2, {{15, 15}, {15, 15}}},
                               {1, 1, 2, {{15, 15}, {15, 15}}}}, 3};

  const std::vector<J2kProgressionChange> changes{
    /* order, rs, re, cs, ce, le */
    {J2kProgression::LRCP, 0, 2, 0, 2, 0},
    {J2kProgression::RLCP, 0, 1, 1, 2, 2},
    {J2kProgression::LRCP, 0, 2, 0, 2, 1},
  };
  EXPECT_EQ(Iterate(tile, J2kProgression::CPRL, changes),
            (std::vector<Packet>{
              {0, 0, 1, 0}, {1, 0, 1, 0},
              {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 0},
              {1, 0, 0, 0}, {2, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0},
              {2, 0, 1, 0}, {1, 1, 1, 0}, {2, 1, 1, 0}}));

  /* a volume beyond the tile's layers, levels and components is cut to
     them */
  EXPECT_EQ(Iterate(tile, J2kProgression::LRCP,
                    {{J2kProgression::LRCP, 1, 9, 1, 9, 900}}).size(),
            2 * 3 * 2u);
}

/* Many tilings, sub-samplings (also 3, which is no power of two),
   precinct sizes, levels and volumes: the iterator yields exactly the
   packets of the standard's loops, in the same order. */
TEST(J2kPacketIterator, MatchesStandardLoops)
{
  std::mt19937 random(7);
  auto pick = [&](unsigned lo, unsigned hi) {
    return lo + unsigned(random() % (hi - lo + 1));
  };

  for (unsigned round = 0; round < 300; ++round) {
    Tile tile;
    tile.x0 = pick(0, 40);
    tile.y0 = pick(0, 40);
    tile.x1 = tile.x0 + pick(1, 48);
    tile.y1 = tile.y0 + pick(1, 48);
    tile.num_layers = pick(1, 3);
    const unsigned num_components = pick(1, 3);
    for (unsigned c = 0; c < num_components; ++c) {
      ComponentSpec spec;
      spec.hstep = pick(1, 3);
      spec.vstep = pick(1, 3);
      spec.num_resolutions = pick(1, 4);
      for (unsigned r = 0; r < spec.num_resolutions; ++r)
        spec.pp.emplace_back(pick(r == 0 ? 0 : 1, 4), pick(r == 0 ? 0 : 1, 4));
      tile.components.push_back(spec);
    }

    std::vector<J2kProgressionChange> changes;
    for (unsigned n = pick(0, 3); n > 0; --n) {
      J2kProgressionChange v;
      v.order = pick(0, 4);
      v.first_resolution = pick(0, 3);
      v.last_resolution = v.first_resolution + pick(0, 3);
      v.first_component = pick(0, 2);
      v.last_component = v.first_component + pick(0, 2);
      v.last_layer = pick(0, 4);
      changes.push_back(v);
    }

    const unsigned order = pick(0, 4);
    const auto expected = Reference(tile, order, changes);
    const auto actual = Iterate(tile, order, changes);
    ASSERT_EQ(actual, expected) << "round " << round << " order " << order;
  }
}

/* A volume that repeats packets already yielded costs one pass over its
   precincts, whatever its number of layers: 60000 such volumes end at
   once. */
TEST(J2kPacketIterator, RepeatedVolumesAreCheap)
{
  const Tile tile{0, 0, 64, 64, {{1, 1, 3, {{2, 2}, {2, 2}, {2, 2}}}}, 100};
  std::vector<J2kProgressionChange> changes(60000,
    J2kProgressionChange{J2kProgression::LRCP, 0, 3, 0, 1, 65535});

  J2kPacketIterator it(tile.x0, tile.y0, tile.x1, tile.y1, tile.Levels(),
                       J2kProgression::RLCP, tile.num_layers, changes);
  /* the first volume has them all: 4 × 4, 8 × 8 and 16 × 16 precincts */
  for (unsigned i = 0; i < 100u * (16 + 64 + 256); ++i)
    ASSERT_TRUE(it.Next());
  EXPECT_FALSE(it.Next());
}
