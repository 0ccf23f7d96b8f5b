#include "CodeStreamBuilder.hpp"
#include "CodeStreamTestUtil.hpp"
#include "Terrain/JPEG2000/PacketIterator.hpp"

#include <gtest/gtest.h>

using namespace j2k_test;

namespace {

/* A stream of tiles without code-block data: one level, one layer, one
   precinct, so each tile component has one packet, written empty. */
struct Spec {
  uint32_t width = 16, height = 16, tile_width = 16, tile_height = 16;
  uint32_t xoff = 0, yoff = 0, tile_xoff = 0, tile_yoff = 0;
  std::vector<BuilderComponent> components{{}};
  CodParams cod;
  Bytes qcd = CodeStreamBuilder::Reversible(1, 1);
};

void
MainHeader(CodeStreamBuilder &b, const Spec &s)
{
  b.SOC();
  b.SIZ(s.width, s.height, s.tile_width, s.tile_height, s.components,
        s.xoff, s.yoff, s.tile_xoff, s.tile_yoff);
  b.COD(s.cod);
  b.QCD(s.qcd);
}

unsigned
NumTiles(const Spec &s)
{
  if (s.tile_width == 0 || s.tile_height == 0)
    return 1;
  return ((s.width - s.tile_xoff + s.tile_width - 1) / s.tile_width) *
    ((s.height - s.tile_yoff + s.tile_height - 1) / s.tile_height);
}

/** every tile in one tile-part of empty packets */
Bytes
Stream(const Spec &s)
{
  CodeStreamBuilder b;
  MainHeader(b, s);
  for (unsigned t = 0; t < NumTiles(s); ++t)
    b.TilePart(t, 0, 1, Bytes(s.components.size() * s.cod.layers, 0));
  b.EOC();
  return b.out;
}

unsigned
Get16(const Bytes &d, std::size_t i)
{
  return unsigned(d[i]) << 8 | d[i + 1];
}

std::size_t
Find(const Bytes &data, unsigned marker, unsigned nth = 0)
{
  for (std::size_t i = 0; i + 1 < data.size(); ++i)
    if (Get16(data, i) == marker && nth-- == 0)
      return i;
  return data.size();
}

} // namespace

/* The limits of SIZ: tile sizes, precision, sub-sampling, offsets, and
   the maximum-samples bound on image, tile and tile count. */
TEST(J2kCodeStreamHeaders, SizLimits)
{
  struct Case {
    const char *what;
    Spec spec;
    uint64_t max_samples;
    bool ok;
  };

  auto spec = [](auto &&change) {
    Spec s;
    change(s);
    return s;
  };

  const Case cases[] = {
    {"tile width 16384", spec([](Spec &s) { s.width = s.tile_width = 16384; s.height = s.tile_height = 1; }), 1u << 31, true},
    {"tile width 16385", spec([](Spec &s) { s.width = s.tile_width = 16385; s.height = s.tile_height = 1; }), 1u << 31, false},
    {"tile height 16384", spec([](Spec &s) { s.height = s.tile_height = 16384; s.width = s.tile_width = 1; }), 1u << 31, true},
    {"tile height 16385", spec([](Spec &s) { s.height = s.tile_height = 16385; s.width = s.tile_width = 1; }), 1u << 31, false},
    {"tile width 0", spec([](Spec &s) { s.tile_width = 0; }), 1u << 31, false},
    {"precision 38", spec([](Spec &s) { s.components[0].precision = 38; }), 1u << 31, true},
    {"precision 39", spec([](Spec &s) { s.components[0].precision = 39; }), 1u << 31, false},
    {"signed precision 1", spec([](Spec &s) { s.components[0] = {1, true}; }), 1u << 31, false},
    {"signed precision 2", spec([](Spec &s) { s.components[0] = {2, true}; }), 1u << 31, true},
    {"sub-sampling 0", spec([](Spec &s) { s.components[0].dx = 0; }), 1u << 31, false},
    {"sub-sampling 3 × 5", spec([](Spec &s) { s.components[0].dx = 3; s.components[0].dy = 5; }), 1u << 31, true},
    {"image offset at the width", spec([](Spec &s) { s.xoff = 16; }), 1u << 31, false},
    {"tile offset past the image offset", spec([](Spec &s) { s.xoff = 2; s.tile_xoff = 3; }), 1u << 31, false},
    {"first tile before the image", spec([](Spec &s) { s.xoff = 9; s.yoff = 1; s.tile_width = 8; }), 1u << 31, false},
    {"offsets", spec([](Spec &s) { s.xoff = 9; s.yoff = 1; s.tile_xoff = 4; s.tile_width = 8; }), 1u << 31, true},
    {"a component without samples", spec([](Spec &s) { s.xoff = 15; s.tile_xoff = 15; s.components[0].dx = 17; }), 1u << 31, false},
    {"image of m samples", spec([](Spec &) {}), 256, true},
    {"image above m", spec([](Spec &s) { s.width = 17; }), 256, false},
    {"tile above m", spec([](Spec &s) { s.height = 8; s.tile_width = 64; }), 256, false},
    {"two components above m", spec([](Spec &s) { s.components.resize(2); }), 511, false},
    {"tiles above m / 256", spec([](Spec &s) { s.tile_width = 8; }), 256, false},
    {"tiles at m / 256", spec([](Spec &s) { s.tile_width = 8; }), 512, true},
    {"tiles above m / components / 16", spec([](Spec &s) { s.width = 32; s.components.resize(64); s.tile_width = s.tile_height = 2; }), 1u << 15, false},
    {"tiles at m / components / 16", spec([](Spec &s) { s.width = 32; s.components.resize(16); s.tile_width = s.tile_height = 2; }), 1u << 15, true},
    {"no limit", spec([](Spec &s) { s.width = 1 << 20; s.tile_width = 1 << 14; s.height = 1; s.tile_height = 1; }), 0, true},
  };

  for (const Case &c : cases) {
    J2kDecoderOptions options;
    options.max_samples = c.max_samples;
    const auto r = Decode(Stream(c.spec), options, {}, false);
    EXPECT_EQ(r.result == 0, c.ok) << c.what;
    EXPECT_EQ(r.recorder.Only("SetSize").size(), c.ok ? 1u : 0u) << c.what;
  }
}

/* SOT values: Psot of at least 12, Isot below the tile count and not
   65535, TPsot not 255. */
TEST(J2kCodeStreamHeaders, SotChecks)
{
  struct Case {
    unsigned tile;
    uint32_t psot;
    unsigned part;
    bool ok;
  };
  const Case cases[] = {
    {0, 0, 0, false},
    {0, 11, 0, false},
    {0, 12, 0, true},
    {0, 15, 0, true},
    {1, 15, 0, false},
    {65535, 15, 0, false},
    {0, 15, 255, false},
  };

  for (const Case &c : cases) {
    Spec s;
    CodeStreamBuilder b;
    MainHeader(b, s);
    b.SOT(c.tile, c.part, 1, c.psot);
    b.SOD();
    b.U8(0);
    b.EOC();
    const auto r = Decode(b.out);
    EXPECT_EQ(r.result == 0, c.ok) << c.tile << " " << c.psot << " " << c.part;
    /* SetTilePart comes once the index is known to be valid */
    EXPECT_EQ(r.recorder.Only("SetTilePart").size(),
              c.psot >= 12 && c.tile == 0 && c.part != 255 ? 1u : 0u);
  }
}

/* Tile-parts come in order and no more than announced. */
TEST(J2kCodeStreamHeaders, TilePartOrder)
{
  struct Case {
    std::vector<std::pair<unsigned, unsigned>> parts;
    bool ok;
  };
  const Case cases[] = {
    {{{0, 3}, {1, 3}, {2, 3}}, true},
    {{{0, 0}, {1, 0}, {2, 3}}, true},
    {{{0, 0}, {0, 0}}, false},
    {{{1, 2}}, false},
    {{{0, 2}, {2, 2}}, false},
    {{{0, 2}, {1, 2}, {2, 2}}, false},
    {{{0, 0}, {1, 2}, {2, 0}}, false},
  };

  for (const Case &c : cases) {
    Spec s;
    s.cod.layers = 3;
    CodeStreamBuilder b;
    MainHeader(b, s);
    /* one empty packet (one layer) per tile-part */
    for (const auto &[part, count] : c.parts)
      b.TilePart(0, part, count, {0});
    b.EOC();
    EXPECT_EQ(Decode(b.out).result == 0, c.ok) << c.parts.size();
  }
}

/* A tile whose tile-parts announce their count is delivered at the SOD
   of its last tile-part, before the next marker is read; one without a
   count waits for EOC, which delivers in tile order. */
TEST(J2kCodeStreamHeaders, DeliveryMoments)
{
  Spec s;
  s.width = 32;
  s.cod.layers = 2;

  auto stream = [&](unsigned tnsot0, unsigned tnsot1) {
    CodeStreamBuilder b;
    MainHeader(b, s);
    b.TilePart(1, 0, tnsot1, {0, 0});
    b.TilePart(0, 0, tnsot0, {0});
    b.TilePart(0, 1, tnsot0, {0});
    b.EOC();
    return b.out;
  };

  {
    const Bytes data = stream(2, 1);
    const std::size_t sod1 = Find(data, 0xff93, 0);
    const std::size_t sod2 = Find(data, 0xff93, 2);
    const std::size_t eoc = Find(data, 0xffd9);
    const auto r = Decode(data);
    ASSERT_EQ(r.result, 0);

    const auto &calls = r.recorder.calls;
    auto at = [&](const std::string &call) {
      return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    char sod1_call[64], sod2_call[64];
    snprintf(sod1_call, sizeof(sod1_call), "StartTile %zu FF93", sod1);
    snprintf(sod2_call, sizeof(sod2_call), "StartTile %zu FF93", sod2);
    EXPECT_EQ(at("PutTileData 1 16 0 32 16 16x16"), at(sod1_call) + 1);
    EXPECT_EQ(at("PutTileData 0 0 0 16 16 16x16"), at(sod2_call) + 1);
    EXPECT_EQ(at("SkipTiles " + std::to_string(eoc)), at(sod2_call) + 2);
  }

  {
    const Bytes data = stream(0, 0);
    const std::size_t eoc = Find(data, 0xffd9);
    const auto r = Decode(data);
    ASSERT_EQ(r.result, 0);
    const auto &calls = r.recorder.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "StartTile " + std::to_string(eoc) + " FFD9");
    EXPECT_EQ(calls[calls.size() - 2], "PutTileData 0 0 0 16 16 16x16");
    EXPECT_EQ(calls[calls.size() - 1], "PutTileData 1 16 0 32 16 16x16");
  }
}

/* Only the first tile-part header may set coding parameters; POC may
   come in later ones and continues the tile's progression. */
TEST(J2kCodeStreamHeaders, ParametersInTileParts)
{
  Spec s;
  s.cod.layers = 2;

  struct Case {
    const char *what;
    unsigned part;
    unsigned marker;
    bool ok;
  };
  const Case cases[] = {
    {"COD in the first tile-part", 0, 0xff52, true},
    {"COD in the second", 1, 0xff52, false},
    {"QCD in the second", 1, 0xff5c, false},
    {"COC in the second", 1, 0xff53, false},
    {"RGN in the second", 1, 0xff5e, false},
    {"POC in the first", 0, 0xff5f, true},
    {"POC in the second", 1, 0xff5f, true},
  };

  for (const Case &c : cases) {
    CodeStreamBuilder b;
    MainHeader(b, s);
    for (unsigned part = 0; part < 2; ++part) {
      const std::size_t sot = b.SOT(0, part, 2);
      if (part == c.part) {
        switch (c.marker) {
        case 0xff52: b.COD(s.cod); break;
        case 0xff5c: b.QCD(s.qcd); break;
        case 0xff53: b.COC(0, s.cod); break;
        case 0xff5e: b.RGN(0, 2); break;
        case 0xff5f: b.POC({{0, 0, 2, 1, 1, 0}}); break;
        }
      }
      b.SOD();
      b.U8(0);
      b.PatchPsot(sot);
    }
    b.EOC();
    EXPECT_EQ(Decode(b.out).result == 0, c.ok) << c.what;
  }
}

/* Markers that are refused, ignored, or allowed only in one header. */
TEST(J2kCodeStreamHeaders, MarkerPlaces)
{
  struct Case {
    const char *what;
    bool in_tile_part;
    Bytes segment;
    bool ok;
  };
  const Case cases[] = {
    {"PPM in the main header", false, {0xff, 0x60, 0, 3, 0}, false},
    {"PPT in a tile-part header", true, {0xff, 0x61, 0, 3, 0}, false},
    {"PPM in a tile-part header", true, {0xff, 0x60, 0, 3, 0}, false},
    {"SOP in the main header", false, {0xff, 0x91, 0, 4, 0, 0}, false},
    {"CRG in the main header", false, {0xff, 0x63, 0, 6, 0, 0, 0, 0}, true},
    {"CRG in a tile-part header", true, {0xff, 0x63, 0, 6, 0, 0, 0, 0}, false},
    {"TLM in the main header", false, {0xff, 0x55, 0, 4, 0, 0}, true},
    {"TLM in a tile-part header", true, {0xff, 0x55, 0, 4, 0, 0}, false},
    {"PLT in a tile-part header", true, {0xff, 0x58, 0, 4, 0, 0}, true},
    {"PLT in the main header", false, {0xff, 0x58, 0, 4, 0, 0}, false},
    {"an unknown marker", false, {0xff, 0x70, 0, 5, 1, 2, 3}, true},
    {"an unknown marker in a tile-part", true, {0xff, 0x70, 0, 5, 1, 2, 3}, true},
    {"a marker without length", true, {0xff, 0x30}, true},
    {"no marker", false, {0xfe, 0x70, 0, 2}, false},
    {"a length of 2", false, {0xff, 0x70, 0, 2}, false},
    {"a length of 1", false, {0xff, 0x70, 0, 1}, false},
    {"a second SIZ", false, {0xff, 0x51, 0, 3, 0}, false},
    {"a second SOC", false, {0xff, 0x4f}, false},
    {"SOD in the main header", false, {0xff, 0x93}, false},
  };

  for (const Case &c : cases) {
    Spec s;
    CodeStreamBuilder b;
    MainHeader(b, s);
    if (!c.in_tile_part)
      b.Append(c.segment);
    const std::size_t sot = b.SOT(0, 0, 1);
    if (c.in_tile_part)
      b.Append(c.segment);
    b.SOD();
    b.U8(0);
    b.PatchPsot(sot);
    b.EOC();
    EXPECT_EQ(Decode(b.out).result == 0, c.ok) << c.what;
  }
}

/* A segment whose length runs past the end of the data fails, and so
   does one whose parameters end early. */
TEST(J2kCodeStreamHeaders, ShortSegments)
{
  Spec s;
  const Bytes full = Stream(s);
  for (unsigned marker : {0xff51u, 0xff52u, 0xff5cu, 0xff90u}) {
    const std::size_t at = Find(full, marker);
    ASSERT_LT(at, full.size());
    const unsigned length = Get16(full, at + 2);

    /* one parameter byte less, with the length telling so */
    Bytes shorter = full;
    shorter.erase(shorter.begin() + at + 2 + length - 1);
    shorter[at + 2] = uint8_t((length - 1) >> 8);
    shorter[at + 3] = uint8_t(length - 1);
    EXPECT_NE(Decode(shorter).result, 0) << std::hex << marker;

    /* the data ends inside the segment */
    const Bytes cut(full.begin(), full.begin() + at + 3 + length / 2);
    EXPECT_NE(Decode(cut).result, 0) << std::hex << marker;
  }
}

/* COM passes its bytes after Rcom; with Lcom 4 there are none. */
TEST(J2kCodeStreamHeaders, Comments)
{
  Spec s;
  CodeStreamBuilder b;
  MainHeader(b, s);
  b.COM("");
  b.COM("Zeplor 5 10 45 47");
  const std::size_t sot = b.SOT(0, 0, 1);
  b.COM("in a tile");
  b.SOD();
  b.U8(0);
  b.PatchPsot(sot);
  b.EOC();

  const auto r = Decode(b.out);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.recorder.Only("ProcessComment"),
            (std::vector<std::string>{"ProcessComment null 0",
                                      "ProcessComment Zeplor 5 10 45 47 17",
                                      "ProcessComment in a tile 9"}));
}

/* With more than 256 components, COC, QCC, RGN and POC take two-byte
   component indices; with 256 one byte. */
TEST(J2kCodeStreamHeaders, WideComponentIndices)
{
  for (unsigned n : {256u, 257u}) {
    Spec s;
    s.width = s.height = s.tile_width = s.tile_height = 4;
    s.components.assign(n, BuilderComponent{});

    CodParams two_levels = s.cod;
    two_levels.levels = 1;

    CodeStreamBuilder b;
    MainHeader(b, s);
    b.COC(n - 1, two_levels);
    b.QCC(n - 1, CodeStreamBuilder::Reversible(2, 4, 10));
    b.RGN(n - 1, 5);
    /* with 256 components the end index 256 is written as 0 */
    b.POC({{1, n - 1, 1, 2, n, J2kProgression::RLCP},
           {0, n - 2, 1, 1, n, J2kProgression::LRCP}});
    /* one packet per component, two for the last */
    b.TilePart(0, 0, 1, Bytes(n + 1, 0));
    b.EOC();

    bool inspected = false;
    const auto r = Decode(b.out, {}, {}, false, [&](const J2kTile &tile) {
      const auto &last = tile.params.components[n - 1];
      EXPECT_EQ(last.num_resolutions, 2u);
      EXPECT_EQ(last.guard_bits, 2u);
      EXPECT_EQ(last.num_step_sizes, 4u);
      EXPECT_EQ(last.roi_shift, 5u);
      EXPECT_EQ(tile.params.components[n - 2].num_resolutions, 1u);
      EXPECT_EQ(tile.params.components[n - 2].roi_shift, 0u);
      ASSERT_EQ(tile.params.progression_changes.size(), 2u);
      EXPECT_EQ(tile.params.progression_changes[0].first_component, n - 1);
      EXPECT_EQ(tile.params.progression_changes[0].last_component, n);
      inspected = true;
    });
    EXPECT_EQ(r.result, 0) << n;
    EXPECT_TRUE(inspected);
    EXPECT_EQ(r.num_packets, long(n + 1));
  }
}

/* A tile-part COD overrides a main-header COC (and QCD a QCC) in every
   tile alike, as the order of precedence of the standard has it; a
   tile-part COC overrides the tile-part COD. */
TEST(J2kCodeStreamHeaders, CodingParameterPrecedence)
{
  Spec s;
  s.width = 32;
  s.components.resize(2);
  s.cod.levels = 1;
  s.qcd = CodeStreamBuilder::Reversible(1, 4);

  CodParams no_levels = s.cod;
  no_levels.levels = 0;
  CodParams two_levels = s.cod;
  two_levels.levels = 2;

  struct Expect {
    unsigned res0, res1;
  };

  auto run = [&](bool tile_cod, bool tile_coc) {
    CodeStreamBuilder b;
    MainHeader(b, s);
    b.COC(1, no_levels);
    b.QCC(1, CodeStreamBuilder::Reversible(3, 1));
    for (unsigned t = 0; t < 2; ++t) {
      const std::size_t sot = b.SOT(t, 0, 1);
      if (tile_coc)
        b.COC(1, s.cod);
      if (tile_cod) {
        b.COD(two_levels);
        b.QCD(CodeStreamBuilder::Reversible(2, 7));
      }
      /* an empty packet per component and level */
      const unsigned packets = tile_cod ? 3 + (tile_coc ? 2 : 3)
                                        : 2 + (tile_coc ? 2 : 1);
      b.SOD();
      b.Append(Bytes(packets, 0));
      b.PatchPsot(sot);
    }
    b.EOC();

    std::vector<Expect> seen;
    std::vector<unsigned> guard;
    const auto r = Decode(b.out, {}, {}, false, [&](const J2kTile &tile) {
      seen.push_back({tile.components[0].num_resolutions,
                      tile.components[1].num_resolutions});
      guard.push_back(tile.params.components[1].guard_bits);
    });
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(seen.size(), 2u);
    return std::make_pair(seen, guard);
  };

  {
    /* main header only: the COC and QCC hold for component 1 */
    const auto [seen, guard] = run(false, false);
    for (const auto &e : seen) {
      EXPECT_EQ(e.res0, 2u);
      EXPECT_EQ(e.res1, 1u);
    }
    EXPECT_EQ(guard, (std::vector<unsigned>{3, 3}));
  }

  {
    /* tile-part COD and QCD: both tiles, both components */
    const auto [seen, guard] = run(true, false);
    for (const auto &e : seen) {
      EXPECT_EQ(e.res0, 3u);
      EXPECT_EQ(e.res1, 3u);
    }
    EXPECT_EQ(guard, (std::vector<unsigned>{2, 2}));
  }

  {
    /* a tile-part COC before the tile-part COD still wins */
    const auto [seen, guard] = run(true, true);
    for (const auto &e : seen) {
      EXPECT_EQ(e.res0, 3u);
      EXPECT_EQ(e.res1, 2u);
    }
  }
}

/* Step sizes: too few fail when the tile starts; the scalar derived
   style gives every level's bands the exponent of band 0 minus the level
   (minus one), and an exponent below 0 fails. */
TEST(J2kCodeStreamHeaders, StepSizes)
{
  Spec s;
  s.cod.levels = 2;

  auto run = [&](const Bytes &qcd, std::vector<unsigned> *exponents) {
    Spec t = s;
    t.qcd = qcd;
    CodeStreamBuilder b;
    MainHeader(b, t);
    b.TilePart(0, 0, 1, Bytes(3, 0));
    b.EOC();
    return Decode(b.out, {}, {}, false, [&](const J2kTile &tile) {
      if (exponents != nullptr)
        for (const auto &res : tile.components[0].resolutions)
          for (const auto &band : res.bands)
            exponents->push_back(J2kStepSizeExponent(band.step_size));
    }).result;
  };

  EXPECT_EQ(run(CodeStreamBuilder::Reversible(1, 7), nullptr), 0);
  EXPECT_NE(run(CodeStreamBuilder::Reversible(1, 6), nullptr), 0);
  EXPECT_NE(run({0x42, 0x28, 0x00, 0x00}, nullptr), 0);

  std::vector<unsigned> exponents;
  /* guard bits 2, derived, exponent 5, mantissa 0x123 */
  EXPECT_EQ(run({0x41, 0x29, 0x23}, &exponents), 0);
  EXPECT_EQ(exponents, (std::vector<unsigned>{5, 5, 5, 5, 4, 4, 4}));

  EXPECT_NE(run({0x41, 0x01, 0x23}, nullptr), 0);
  /* a style without step sizes */
  EXPECT_NE(run({0x43, 0x29, 0x23}, nullptr), 0);
}

/* The driver: SkipTiles answering -1 at once fails before any marker is
   read; a positive answer seeks, and StartTile gets the position from
   before the seek. */
TEST(J2kCodeStreamHeaders, Skipping)
{
  Spec s;
  CodeStreamBuilder b;
  MainHeader(b, s);
  const std::size_t com = b.out.size();
  b.COM("skipped");
  const std::size_t sot = b.out.size();
  b.TilePart(0, 0, 1, {0});
  b.EOC();

  {
    const auto r = Decode(b.out, {}, {-1});
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.recorder.calls, std::vector<std::string>{"SkipTiles 0"});
  }

  {
    const auto r = Decode(b.out, {}, {0, 0, 0, 0, long(sot - com)});
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.recorder.Only("ProcessComment").empty());
    char call[64];
    snprintf(call, sizeof(call), "StartTile %zu FF90", com);
    const auto starts = r.recorder.Only("StartTile");
    ASSERT_GE(starts.size(), 5u);
    EXPECT_EQ(starts[0], "StartTile 0 FF4F");
    EXPECT_EQ(starts[4], call);
  }

  {
    /* a seek past the end fails at the next read */
    const auto r = Decode(b.out, {}, {0, 1000000});
    EXPECT_EQ(r.result, -1);
  }
}

/* A code stream that ends without EOC fails, but keeps the tiles that
   were complete before the end. */
TEST(J2kCodeStreamHeaders, EndWithoutEoc)
{
  Spec s;
  s.width = 48;
  CodeStreamBuilder b;
  MainHeader(b, s);
  b.TilePart(0, 0, 1, {0});
  b.TilePart(1, 0, 1, {0});
  const std::size_t third = b.out.size();
  b.TilePart(2, 0, 1, {0});

  /* without EOC, the last tile-part's packets end at the end of data,
     where the next marker should be: that tile fails; so does one cut
     inside its header */
  for (const std::size_t end : {b.out.size(), third + 13}) {
    const Bytes cut(b.out.begin(), b.out.begin() + end);
    const auto r = Decode(cut);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.recorder.Only("PutTileData"),
              (std::vector<std::string>{"PutTileData 0 0 0 16 16 16x16",
                                        "PutTileData 1 16 0 32 16 16x16"}));
  }
}

/* The maximum-packets option ends a tile-part's packets early; the rest
   of the tile-part is skipped up to its end. */
TEST(J2kCodeStreamHeaders, MaxPackets)
{
  Spec s;
  s.width = 32;
  J2kDecoderOptions options;
  options.max_packets = 1;
  const auto r = Decode(Stream(s), options);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.num_packets, 1);
  EXPECT_EQ(r.recorder.Only("PutTileData").size(), 2u);
}

/* The code-stream marker table allows each marker in the same states as
   the decoder's own table, and acts where that one has no action. */
TEST(J2kCodeStreamHeaders, MarkerTable)
{
  const auto ours = J2kCodeStreamMarkers();
  const auto base = J2kDefaultDecoderMarkers();
  ASSERT_EQ(ours.size(), base.size());
  for (std::size_t i = 0; i < base.size(); ++i) {
    EXPECT_EQ(ours[i].id, base[i].id) << i;
    EXPECT_EQ(ours[i].valid_states, base[i].valid_states) << std::hex << base[i].id;
    if (base[i].action != nullptr) {
      EXPECT_NE(ours[i].action, nullptr) << std::hex << base[i].id;
    }
  }

  for (const unsigned id : {0xff90u, 0xff93u, 0xffd9u, 0xff51u, 0xff52u,
                            0xff53u, 0xff5cu, 0xff5du, 0xff5eu, 0xff5fu}) {
    EXPECT_NE(J2kFindDecoderMarker(ours, id).action, nullptr) << std::hex << id;
  }
}
