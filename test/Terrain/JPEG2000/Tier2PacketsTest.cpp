#include "CodeStreamBuilder.hpp"
#include "CodeStreamTestUtil.hpp"

#include <gtest/gtest.h>

using namespace j2k_test;

namespace {

using Layer = std::vector<Contribution>;

Contribution
In(std::vector<std::pair<unsigned, unsigned>> groups)
{
  return {true, std::move(groups)};
}

const Contribution out{};


struct PacketOptions {
  unsigned style = 0;
  bool sop = false, eph = false;

  /** per packet: the Nsop to write, or -1 for no SOP */
  std::vector<int> nsop;
};

PacketOptions
Style(unsigned style)
{
  PacketOptions o;
  o.style = style;
  return o;
}

/**
 * One tile of 8 × 4 samples, no decomposition, code blocks of 4 × 4 (two
 * in one precinct), one packet per layer, with code-block data as given.
 */
Bytes
PacketStream(const std::vector<int> &first_layers, const std::vector<int> &imsbs,
             const std::vector<Layer> &layers, const PacketOptions &o = {})
{
  CodeStreamBuilder b;
  b.SOC();
  b.SIZ(8, 4, 8, 4);
  CodParams cod;
  cod.layers = layers.size();
  cod.cbw = cod.cbh = 0;
  cod.style = o.style;
  cod.scod = (o.sop ? 2 : 0) | (o.eph ? 4 : 0);
  b.COD(cod);
  b.QCD(CodeStreamBuilder::Reversible(2, 1, 8));

  const std::size_t sot = b.SOT(0, 0, 1);
  b.SOD();

  PacketHeaderWriter writer(2, 1, first_layers, imsbs);
  for (unsigned l = 0; l < layers.size(); ++l) {
    const int nsop = l < o.nsop.size() ? o.nsop[l] : (o.sop ? int(l) : -1);
    if (nsop >= 0)
      b.SOP(unsigned(nsop));

    const Layer &layer = layers[l];
    bool any = false;
    unsigned body = 0;
    for (const auto &c : layer)
      if (c.included) {
        any = true;
        for (const auto &g : c.groups)
          body += g.second;
      }

    BitWriter bw;
    if (any)
      writer.Write(bw, l, layer);
    else
      bw.Bit(0);
    b.Append(bw.Finish());
    if (o.eph)
      b.EPH();
    b.Append(Bytes(body, 0x5a));
  }

  b.PatchPsot(sot);
  b.EOC();
  return b.out;
}

const std::vector<CodeBlockSummary> &
Blocks(const DecodeResult &r)
{
  static const std::vector<CodeBlockSummary> none;
  return r.tiles.empty() ? none : r.tiles.front().code_blocks;
}

std::vector<std::string>
Segments(const CodeBlockSummary &cb)
{
  std::vector<std::string> result;
  for (const auto &s : cb.segments)
    result.push_back(std::string(s.kind == J2kSegment::RAW ? "raw " : "mq ") +
                     std::to_string(s.first_pass) + "+" +
                     std::to_string(s.num_passes) + " " +
                     std::to_string(s.bytes) + " L" + std::to_string(s.layer));
  return result;
}

} // namespace

/* An empty packet is one 0 bit and seven zero bits of padding. */
TEST(J2kTier2Packets, EmptyPacketPadding)
{
  for (const uint8_t byte : {0x00, 0x01, 0x40, 0x7f}) {
    CodeStreamBuilder b;
    b.SOC();
    b.SIZ(8, 4, 8, 4);
    b.COD({});
    b.QCD(CodeStreamBuilder::Reversible(2, 1, 8));
    b.TilePart(0, 0, 1, {byte});
    b.EOC();
    EXPECT_EQ(Decode(b.out).result, byte == 0 ? 0 : -1) << int(byte);
  }
}

/* A code block first included in layer 2 decodes its IMSB there and
   starts at pass 3 × IMSB; passes of later layers join the open
   segment. */
TEST(J2kTier2Packets, InclusionAndImsb)
{
  const auto data = PacketStream({0, 2}, {1, 3},
                                 {{In({{1, 5}}), out},
                                  {In({{3, 7}}), out},
                                  {out, In({{2, 4}})}});
  const auto r = Decode(data);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(Blocks(r).size(), 2u);

  const auto &cb0 = Blocks(r)[0];
  EXPECT_EQ(cb0.imsb, 1u);
  EXPECT_EQ(cb0.first_pass, 3u);
  EXPECT_EQ(cb0.num_passes, 4u);
  EXPECT_EQ(Segments(cb0), std::vector<std::string>{"mq 3+4 12 L1"});

  const auto &cb1 = Blocks(r)[1];
  EXPECT_EQ(cb1.imsb, 3u);
  EXPECT_EQ(cb1.first_pass, 9u);
  EXPECT_EQ(Segments(cb1), std::vector<std::string>{"mq 9+2 4 L2"});
  EXPECT_EQ(r.num_packets, 3);
}

/* With bypass: ten MQ passes, then a raw segment for a significance
   pass with its refinement pass, an MQ segment per cleanup pass; a raw
   segment left open takes the next layer's pass. */
TEST(J2kTier2Packets, BypassSegments)
{
  const auto data = PacketStream({0, 5}, {0, 0},
                                 {{In({{10, 20}, {2, 6}, {1, 3}, {1, 2}}), out},
                                  {In({{1, 4}}), out}},
                                 Style(J2kCodeBlockStyle::BYPASS));
  const auto r = Decode(data);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(Segments(Blocks(r)[0]),
            (std::vector<std::string>{"mq 0+10 20 L0", "raw 10+2 6 L0",
                                      "mq 12+1 3 L0", "raw 13+2 6 L1"}));
  EXPECT_TRUE(Blocks(r)[1].segments.empty());
}

/* Termination on each pass: a segment and a length per pass, also in
   bypass mode. */
TEST(J2kTier2Packets, TerminationOnEachPass)
{
  for (const unsigned style : {J2kCodeBlockStyle::TERMALL,
                               J2kCodeBlockStyle::TERMALL | J2kCodeBlockStyle::BYPASS}) {
    const auto data = PacketStream({0, 0}, {2, 0},
                                   {{In({{1, 5}, {1, 6}, {1, 7}}), In({{1, 1}})}},
                                   Style(style));
    const auto r = Decode(data);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(Segments(Blocks(r)[0]),
              (std::vector<std::string>{"mq 6+1 5 L0", "mq 7+1 6 L0",
                                        "mq 8+1 7 L0"}));
    EXPECT_EQ(Segments(Blocks(r)[1]), std::vector<std::string>{"mq 0+1 1 L0"});
  }
}

/* Layers from the maximum on are measured and skipped, not stored. */
TEST(J2kTier2Packets, MaxLayers)
{
  const auto data = PacketStream({0, 2}, {1, 3},
                                 {{In({{1, 5}}), out},
                                  {In({{3, 7}}), out},
                                  {out, In({{2, 4}})}});
  J2kDecoderOptions options;
  options.max_layers = 1;
  const auto r = Decode(data, options);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(Segments(Blocks(r)[0]), std::vector<std::string>{"mq 3+1 5 L0"});
  EXPECT_EQ(Blocks(r)[0].num_passes, 4u);
  EXPECT_TRUE(Blocks(r)[1].segments.empty());
}

/* SOP: Nsop must count the packets of the tile from 0; a missing SOP is
   accepted. EPH must follow every header when the tile uses it. */
TEST(J2kTier2Packets, SopAndEph)
{
  const std::vector<Layer> layers{{In({{1, 5}}), out}, {In({{1, 3}}), In({{1, 2}})}};
  struct Case {
    const char *what;
    PacketOptions o;
    bool ok;
  };
  const Case cases[] = {
    {"Nsop 0, 1", {0, true, false, {0, 1}}, true},
    {"Nsop 1 first", {0, true, false, {1, 2}}, false},
    {"Nsop 0, 0", {0, true, false, {0, 0}}, false},
    {"second SOP missing", {0, true, false, {0, -1}}, true},
    {"no SOP at all", {0, true, false, {-1, -1}}, true},
    {"SOP and EPH", {0, true, true, {0, 1}}, true},
    {"EPH", {0, false, true, {}}, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Decode(PacketStream({0, 1}, {0, 0}, layers, c.o)).result == 0,
              c.ok) << c.what;

  /* EPH announced but not written */
  Bytes data = PacketStream({0, 1}, {0, 0}, layers, {0, false, true, {}});
  for (std::size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == 0xff && data[i + 1] == 0x92) {
      data[i + 1] = 0x93;
      break;
    }
  EXPECT_EQ(Decode(data).result, -1);
}

/* Damaged packet data: more packets than the progression has, a marker
   inside packet data, a body longer than the data. */
TEST(J2kTier2Packets, DamagedPacketData)
{
  const Bytes good = PacketStream({0, 0}, {0, 0}, {{In({{1, 5}}), In({{1, 2}})}});
  ASSERT_EQ(Decode(good).result, 0);

  auto insert_before_eoc = [&](const Bytes &extra) {
    Bytes d = good;
    d.insert(d.end() - 2, extra.begin(), extra.end());
    return d;
  };

  /* an extra empty packet */
  EXPECT_EQ(Decode(insert_before_eoc({0})).result, -1);
  /* a comment marker where a packet should start */
  EXPECT_EQ(Decode(insert_before_eoc({0xff, 0x64, 0x00, 0x02})).result, -1);

  /* the body runs into the end */
  Bytes cut = PacketStream({0, 0}, {0, 0}, {{In({{1, 200}}), out}});
  cut.resize(cut.size() - 150);
  EXPECT_EQ(Decode(cut).result, -1);
}

/* A header that runs into the end of the data while counting the
   Lblock increment fails, instead of reading ones for ever. */
TEST(J2kTier2Packets, LblockIntoEndOfData)
{
  CodeStreamBuilder b;
  b.SOC();
  b.SIZ(8, 4, 8, 4);
  CodParams cod;
  cod.cbw = cod.cbh = 0;
  b.COD(cod);
  b.QCD(CodeStreamBuilder::Reversible(2, 1, 8));
  b.SOT(0, 0, 1, 1000);
  b.SOD();
  /* 1 (not empty), 1 1 (inclusion: root, leaf), 1 1 (IMSB 0), 0 (one
     pass), then Lblock ones up to the end */
  b.Append({0xfb, 0xff, 0x7f});
  const auto r = Decode(b.out);
  EXPECT_EQ(r.result, -1);
}

/* Pass numbers stop at 10000: an IMSB of 3334 puts the first pass beyond
   it. */
TEST(J2kTier2Packets, PassNumberLimit)
{
  EXPECT_EQ(Decode(PacketStream({0, 0}, {3000, 0},
                                {{In({{2, 5}}), In({{1, 1}})}})).result, 0);
  EXPECT_EQ(Decode(PacketStream({0, 0}, {3334, 0},
                                {{In({{1, 5}}), In({{1, 1}})}})).result, -1);
}

/* A level may have 65535 precincts, not 65536; above level 0 the
   precinct exponents must not be 0. */
TEST(J2kTier2Packets, PrecinctLimits)
{
  struct Case {
    uint32_t width, height;
    unsigned levels;
    Bytes precincts;
    bool ok;
  };
  const Case cases[] = {
    {255, 257, 0, {0x00}, true},
    {256, 256, 0, {0x00}, false},
    {16, 16, 1, {0x00, 0x11}, true},
    {16, 16, 1, {0x00, 0x10}, false},
    {16, 16, 1, {0x00, 0x01}, false},
  };

  for (const Case &c : cases) {
    CodeStreamBuilder b;
    b.SOC();
    b.SIZ(c.width, c.height, c.width, c.height);
    CodParams cod;
    cod.scod = 1;
    cod.levels = c.levels;
    cod.precincts = c.precincts;
    b.COD(cod);
    b.QCD(CodeStreamBuilder::Reversible(2, 3 * c.levels + 1, 8));

    /* an empty packet per precinct */
    unsigned packets = 0;
    if (c.levels == 0)
      packets = c.width * c.height;
    else
      packets = 8 * 8 + 8 * 8;
    b.TilePart(0, 0, 1, Bytes(packets, 0));
    b.EOC();

    const auto r = Decode(b.out, {}, {}, false);
    EXPECT_EQ(r.result == 0, c.ok) << c.width << "x" << c.height;
    if (c.ok) {
      EXPECT_EQ(r.num_packets, long(packets));
    }
  }
}
