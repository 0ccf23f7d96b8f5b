#include "CodeStreamTestUtil.hpp"
#include "CodeStreamWalk.hpp"

#include <gtest/gtest.h>

#include <cinttypes>

using namespace j2k_test;

namespace {

const std::string fixtures = ZEPLOR_TEST_SOURCE_DIR "/Terrain/JPEG2000/data/";

const char *const all_fixtures[] = {
  "lrcp_tiles.j2k", "rlcp.j2k", "rpcl_precincts.j2k", "pcrl_precincts.j2k",
  "cprl_rgb.j2k", "sop_eph_plt.j2k",
  "style1.j2k", "style2.j2k", "style4.j2k", "style8.j2k", "style16.j2k",
  "style32.j2k", "style63.j2k",
  "irreversible.j2k", "grey_u8.j2k", "rgb_subsampled.j2k",
  "tile_parts_r.j2k", "tile_parts_l.j2k", "offsets.j2k", "poc.j2k",
  "comment.jp2",
};

std::size_t
CodeStreamStart(const Bytes &data)
{
  for (std::size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == 0xff && data[i + 1] == 0x4f)
      return i;
  return 0;
}

unsigned
CeilDiv(uint64_t a, uint64_t b)
{
  return unsigned((a + b - 1) / b);
}

/**
 * The callbacks the decoder must make for a stream, in order, worked out
 * from an independent walk: per marker segment SkipTiles and StartTile
 * with its offset; SetSize after SIZ; SetTilePart after SOT; the
 * PutTileData of a tile after the SOD of its last announced tile-part,
 * else at EOC.
 */
std::vector<std::string>
ExpectedCalls(const Bytes &data, const Walk &w)
{
  std::vector<std::string> calls;
  std::map<unsigned, unsigned> parts_seen, parts_announced;
  std::vector<unsigned> pending;
  unsigned tile = 0;
  char buffer[128];

  auto put_tile = [&](unsigned t) {
    const unsigned p = t % w.TilesAcross(), q = t / w.TilesAcross();
    const uint64_t tx0 = std::max<uint64_t>(w.tile_xoff + uint64_t(p) * w.tile_width, w.xoff);
    const uint64_t ty0 = std::max<uint64_t>(w.tile_yoff + uint64_t(q) * w.tile_height, w.yoff);
    const uint64_t tx1 = std::min<uint64_t>(w.tile_xoff + uint64_t(p + 1) * w.tile_width, w.width);
    const uint64_t ty1 = std::min<uint64_t>(w.tile_yoff + uint64_t(q + 1) * w.tile_height, w.height);
    for (const auto &[dx, dy] : w.sampling) {
      const unsigned x0 = CeilDiv(tx0, dx), y0 = CeilDiv(ty0, dy);
      const unsigned x1 = CeilDiv(tx1, dx), y1 = CeilDiv(ty1, dy);
      snprintf(buffer, sizeof(buffer), "PutTileData %u %u %u %u %u %ux%u",
               t, x0, y0, x1, y1, x1 - x0, y1 - y0);
      calls.push_back(buffer);
    }
  };

  for (const WalkMarker &m : w.markers) {
    calls.push_back("SkipTiles " + std::to_string(m.position));
    snprintf(buffer, sizeof(buffer), "StartTile %zu %04X", m.position, m.code);
    calls.push_back(buffer);

    switch (m.code) {
    case 0xff51:
      calls.push_back("SetSize " + std::to_string(w.width) + " " +
                      std::to_string(w.height) + " " +
                      std::to_string(w.tile_width) + " " +
                      std::to_string(w.tile_height) + " " +
                      std::to_string(w.TilesAcross()) + " " +
                      std::to_string(w.TilesDown()));
      break;

    case 0xff64:
      calls.push_back("ProcessComment " +
                      std::string(data.begin() + m.params + 2,
                                  data.begin() + m.params + m.length) +
                      " " + std::to_string(m.length - 2));
      break;

    case 0xff90:
      tile = Get16(data, m.params);
      calls.push_back("SetTilePart " + std::to_string(tile));
      if (parts_announced[tile] == 0)
        parts_announced[tile] = data[m.params + 7];
      break;

    case 0xff93:
      if (++parts_seen[tile] == parts_announced[tile])
        put_tile(tile);
      else if (parts_seen[tile] == 1)
        pending.push_back(tile);
      break;

    case 0xffd9:
      std::sort(pending.begin(), pending.end());
      for (unsigned t : pending)
        if (parts_announced[t] == 0 || parts_seen[t] < parts_announced[t])
          put_tile(t);
      break;
    }
  }

  return calls;
}

} // namespace

/* Every fixture of the independent encoder runs through the headers and
   the packets, and the callbacks come in the order the decoder promises,
   with their arguments. */
TEST(J2kCodeStreamFixtures, CallbackOrder)
{
  for (const char *name : all_fixtures) {
    SCOPED_TRACE(name);
    const Bytes data = ReadFile(fixtures + name);
    ASSERT_FALSE(data.empty());
    const Walk w = WalkCodeStream(data, CodeStreamStart(data));
    ASSERT_TRUE(w.ok);

    const auto r = Decode(data);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.recorder.calls, ExpectedCalls(data, w));
    EXPECT_EQ(r.tiles.size(), size_t(w.TilesAcross() * w.TilesDown()));
  }
}

/* With packet lengths (PLT) and EPH, the bytes of the packet bodies can
   be added up independently: per tile they equal the bytes that tier-2
   put into the code blocks' segments, and the packet counts agree. */
TEST(J2kCodeStreamFixtures, BodyBytes)
{
  unsigned checked = 0;
  for (const char *name : all_fixtures) {
    SCOPED_TRACE(name);
    const Bytes data = ReadFile(fixtures + name);
    const Walk w = WalkCodeStream(data, CodeStreamStart(data));
    if (!w.has_plt)
      continue;

    const auto r = Decode(data);
    ASSERT_EQ(r.result, 0);

    unsigned packets = 0;
    for (const auto &[tile, n] : w.packets)
      packets += n;
    EXPECT_EQ(r.num_packets, long(packets));

    for (const TileSummary &t : r.tiles)
      EXPECT_EQ(t.Bytes(), w.body_bytes.at(t.index)) << "tile " << t.index;
    ++checked;
  }
  EXPECT_EQ(checked, 9u);
}

/* The segments follow the code-block style: with bypass the first
   segment holds up to ten MQ passes, then each significance pass shares
   a raw segment with the refinement pass after it and each cleanup pass
   has an MQ segment of its own; with termination on each pass every
   pass is a segment; otherwise a code block has one MQ segment. */
TEST(J2kCodeStreamFixtures, SegmentsFollowTheStyle)
{
  struct Case {
    const char *name;
    bool bypass, termall;
  };
  for (const Case c : {Case{"style1.j2k", true, false},
                       Case{"style2.j2k", false, false},
                       Case{"style4.j2k", false, true},
                       Case{"style32.j2k", false, false},
                       Case{"style63.j2k", true, true}}) {
    SCOPED_TRACE(c.name);
    const auto r = Decode(ReadFile(fixtures + c.name));
    ASSERT_EQ(r.result, 0);

    unsigned raw = 0, blocks = 0;
    for (const auto &t : r.tiles)
      for (const auto &cb : t.code_blocks) {
        if (cb.num_passes == 0) {
          EXPECT_TRUE(cb.segments.empty());
          continue;
        }
        ++blocks;

        unsigned next = cb.first_pass;
        for (const auto &seg : cb.segments) {
          /* the segments cover the passes one after another */
          EXPECT_EQ(seg.first_pass, next);
          next += seg.num_passes;

          const unsigned p = seg.first_pass, f = cb.first_pass;
          if (c.termall) {
            EXPECT_EQ(seg.num_passes, 1u);
          }

          if (!c.bypass) {
            EXPECT_EQ(seg.kind, J2kSegment::MQ);
            if (!c.termall) {
              EXPECT_EQ(cb.segments.size(), 1u);
            }
          } else if (p < f + 10) {
            EXPECT_EQ(seg.kind, J2kSegment::MQ);
            EXPECT_LE(p + seg.num_passes, f + 10);
            if (!c.termall) {
              EXPECT_EQ(p, f);
            }
          } else if (p % 3 == 0) {
            EXPECT_EQ(seg.kind, J2kSegment::MQ);
            EXPECT_EQ(seg.num_passes, 1u);
          } else {
            EXPECT_EQ(seg.kind, J2kSegment::RAW);
            ++raw;
            /* a significance pass and its refinement pass */
            EXPECT_LE(seg.num_passes, p % 3 == 1 ? 2u : 1u);
            if (!c.termall) {
              EXPECT_EQ(p % 3, 1u);
            }
          }
        }
        EXPECT_EQ(next, cb.first_pass + cb.num_passes);
      }

    EXPECT_GT(blocks, 10u);
    if (c.bypass) {
      EXPECT_GT(raw, 0u);
    }
  }
}

/* The conformance code streams (profile 0) run through the headers and
   the packets: 257 components with two-byte indices, tile-parts whose
   count is announced late, an empty tile-part, RGN, POC, CRG, TLM and a
   marker without length. */
TEST(J2kCodeStreamFixtures, Conformance)
{
  struct Case {
    const char *name;
    unsigned tiles, components;
  };
  const Case cases[] = {
    {"p0_01", 1, 1}, {"p0_02", 1, 1}, {"p0_03", 4, 1}, {"p0_04", 1, 3},
    {"p0_05", 1, 4}, {"p0_06", 1, 4}, {"p0_08", 1, 3}, {"p0_09", 1, 1},
    {"p0_10", 4, 3}, {"p0_11", 1, 1}, {"p0_12", 1, 1}, {"p0_13", 1, 257},
    {"p0_14", 1, 3}, {"p0_15", 4, 1}, {"p0_16", 1, 1},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes data = ReadFile(std::string(ZEPLOR_SHARED_DATA_DIR "/jpeg2000/") +
                                c.name + ".j2k");
    const auto r = Decode(data);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.tiles.size(), c.tiles);
    EXPECT_EQ(r.recorder.Only("PutTileData").size(), c.tiles * c.components);

    uint64_t bytes = 0;
    for (const auto &t : r.tiles)
      bytes += t.Bytes();
    EXPECT_GT(bytes, 0u);
    EXPECT_LT(bytes, data.size());
  }
}

/* The real elevation tiles of the map files: tiled, signed 16 bits,
   reversible. */
TEST(J2kCodeStreamFixtures, Terrain)
{
  for (const char *name : {"texas_lossless.jp2", "cascades_tile64_lossless.jp2"}) {
    SCOPED_TRACE(name);
    const Bytes data = ReadFile(std::string(ZEPLOR_SHARED_DATA_DIR "/terrain/") + name);
    const Walk w = WalkCodeStream(data, CodeStreamStart(data));
    const auto r = Decode(data);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.recorder.calls, ExpectedCalls(data, w));
    EXPECT_GT(r.tiles.size(), 1u);
  }
}
