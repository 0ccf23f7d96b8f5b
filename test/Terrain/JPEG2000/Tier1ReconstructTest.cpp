#include "DecodeTestUtil.hpp"
#include "Terrain/JPEG2000/CodingParams.hpp"
#include "Terrain/JPEG2000/Reconstruct.hpp"
#include "Terrain/JPEG2000/Tier1.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace j2k_test;

namespace {

const std::string fixtures = ZEPLOR_TEST_SOURCE_DIR "/Terrain/JPEG2000/data/";

/* Table C.2 for the encoder below: Qe, NMPS, NLPS, SWITCH */
struct EncoderRow {
  uint16_t qe;
  uint8_t nmps, nlps, exchange;
};

constexpr EncoderRow encoder_rows[47] = {
  {0x5601, 1, 1, 1}, {0x3401, 2, 6, 0}, {0x1801, 3, 9, 0}, {0x0ac1, 4, 12, 0},
  {0x0521, 5, 29, 0}, {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1}, {0x5401, 8, 14, 0},
  {0x4801, 9, 14, 0}, {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
  {0x1c01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
  {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
  {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
  {0x1c01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
  {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0ac1, 31, 28, 0}, {0x09c1, 32, 29, 0},
  {0x08a1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02a1, 36, 33, 0},
  {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
  {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
  {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

/** The MQ encoder of ISO/IEC 15444-1 C.2, written from the flow charts. */
class MqEncoder {
  uint32_t a = 0x8000, c = 0;
  int ct = 12;
  unsigned state[J2kContext::COUNT], mps[J2kContext::COUNT];

public:
  /* out[0] is the byte before the start (B at BPST - 1) */
  std::vector<uint8_t> out{0};

  MqEncoder() {
    std::fill_n(state, J2kContext::COUNT, 0u);
    std::fill_n(mps, J2kContext::COUNT, 0u);
    state[J2kContext::RUN_LENGTH] = 3;
    state[J2kContext::ZERO_CODING] = 4;
    state[J2kContext::UNIFORM] = 46;
  }

  void Encode(unsigned d, unsigned cx) {
    const EncoderRow &row = encoder_rows[state[cx]];
    a -= row.qe;
    if (d == mps[cx]) {
      if ((a & 0x8000) == 0) {
        if (a < row.qe)
          a = row.qe;
        else
          c += row.qe;
        state[cx] = row.nmps;
        Renormalise();
      } else
        c += row.qe;
    } else {
      if (a < row.qe)
        c += row.qe;
      else
        a = row.qe;
      if (row.exchange)
        mps[cx] ^= 1;
      state[cx] = row.nlps;
      Renormalise();
    }
  }

  /** FLUSH; @return the code bytes */
  std::vector<uint8_t> Finish() {
    const uint32_t tempc = c + a;
    c |= 0xffff;
    if (c >= tempc)
      c -= 0x8000;
    c <<= ct;
    ByteOut();
    c <<= ct;
    ByteOut();
    if (out.back() == 0xff)
      out.pop_back();
    return {out.begin() + 1, out.end()};
  }

  std::size_t Size() const {
    return out.size() - 1;
  }

private:
  void Renormalise() {
    do {
      a <<= 1;
      c <<= 1;
      if (--ct == 0)
        ByteOut();
    } while ((a & 0x8000) == 0);
  }

  void ByteOut() {
    if (out.back() == 0xff) {
      out.push_back(uint8_t(c >> 20));
      c &= 0xfffff;
      ct = 7;
    } else if (c < 0x8000000) {
      out.push_back(uint8_t(c >> 19));
      c &= 0x7ffff;
      ct = 8;
    } else {
      ++out.back();
      if (out.back() == 0xff) {
        c &= 0x7ffffff;
        out.push_back(uint8_t(c >> 20));
        c &= 0xfffff;
        ct = 7;
      } else {
        out.push_back(uint8_t(c >> 19));
        c &= 0x7ffff;
        ct = 8;
      }
    }
  }
};

struct Decision {
  unsigned d, cx;
};

/** decisions with a skew per context, so that both MPS and LPS paths run */
std::vector<Decision>
RandomDecisions(std::size_t n, unsigned seed)
{
  std::mt19937 rng(seed);
  std::vector<Decision> v(n);
  for (auto &x : v) {
    x.cx = rng() % J2kContext::COUNT;
    const unsigned skew = 2 + x.cx % 7;
    x.d = rng() % skew == 0 ? (x.cx & 1) ^ 1 : x.cx & 1;
  }
  return v;
}

/** The code stream with the code-block style byte of its COD changed. */
Bytes
WithCodeBlockStyle(Bytes data, unsigned style)
{
  for (std::size_t i = 0; i + 13 < data.size(); ++i)
    if (data[i] == 0xff && data[i + 1] == 0x52) {
      /* Lcod 2, Scod 1, SGcod 4, levels, xcb, ycb, then the style */
      data[i + 2 + 2 + 1 + 4 + 3] = uint8_t(style);
      return data;
    }
  ADD_FAILURE() << "no COD";
  return data;
}

/** The MQ decoder of C.3 as the flow charts draw it, one bit per
    renormalisation step, a byte when CT runs out; a marker code or the
    end of the data feed 1 bits. */
class MqReference {
  uint32_t a = 0x8000, c = 0;
  int ct = 0;
  const uint8_t *p, *end;
  unsigned state[J2kContext::COUNT], mps[J2kContext::COUNT];

  void ByteIn() {
    if (end - p > 1) {
      const unsigned b = p[0], b1 = p[1];
      ++p;
      if (b == 0xff && b1 > 0x8f) {
        c += 0xff00;
        ct = 8;
      } else if (b == 0xff) {
        c += b1 << 9;
        ct = 7;
      } else {
        c += b1 << 8;
        ct = 8;
      }
    } else {
      p = end;
      c += 0xff00;
      ct = 8;
    }
  }

  void Renormalise() {
    do {
      if (ct == 0)
        ByteIn();
      a <<= 1;
      c <<= 1;
      --ct;
    } while ((a & 0x8000) == 0);
  }

public:
  MqReference(const uint8_t *data, std::size_t length)
    :p(data), end(data + length) {
    std::fill_n(state, J2kContext::COUNT, 0u);
    std::fill_n(mps, J2kContext::COUNT, 0u);
    state[J2kContext::RUN_LENGTH] = 3;
    state[J2kContext::ZERO_CODING] = 4;
    state[J2kContext::UNIFORM] = 46;
    c = (length > 0 ? uint32_t(*data) : 0xffu) << 16;
    ByteIn();
    c <<= 7;
    ct -= 7;
  }

  unsigned Decode(unsigned cx) {
    const EncoderRow &row = encoder_rows[state[cx]];
    a -= row.qe;
    bool lps;
    if ((c >> 16) < row.qe) {
      lps = a >= row.qe;
      a = row.qe;
    } else {
      c -= uint32_t(row.qe) << 16;
      if (a & 0x8000)
        return mps[cx];
      lps = a < row.qe;
    }
    const unsigned d = lps ? mps[cx] ^ 1 : mps[cx];
    if (lps && row.exchange)
      mps[cx] ^= 1;
    state[cx] = lps ? row.nlps : row.nmps;
    Renormalise();
    return d;
  }

  unsigned GetState(unsigned cx) const {
    return state[cx];
  }

  unsigned GetMps(unsigned cx) const {
    return mps[cx];
  }
};

} // namespace

/* The MQ decoder reads back what an encoder following the standard's
   flow charts wrote, in every context, with both MPS values. */
TEST(J2kTier1, MqRoundTrip)
{
  for (const unsigned seed : {1u, 2u, 3u}) {
    const auto decisions = RandomDecisions(20000, seed);
    MqEncoder enc;
    for (const auto &x : decisions)
      enc.Encode(x.d, x.cx);
    const auto bytes = enc.Finish();

    J2kMqDecoder dec;
    dec.Init(bytes.data(), bytes.size());
    std::size_t wrong = 0;
    for (const auto &x : decisions)
      wrong += dec.Decode(x.cx) != x.d;
    EXPECT_EQ(wrong, 0u) << seed;
  }
}

/* A truncated segment decodes without error: the decisions covered by
   the bytes kept come out right, and past the end the decoder reads 1
   bits, as if 0xFF bytes followed. */
TEST(J2kTier1, MqTruncated)
{
  const auto decisions = RandomDecisions(4000, 9);
  MqEncoder enc;
  std::vector<std::size_t> bytes_after;
  for (const auto &x : decisions) {
    enc.Encode(x.d, x.cx);
    bytes_after.push_back(enc.Size());
  }
  auto bytes = enc.Finish();
  const std::size_t kept = bytes.size() / 2;
  bytes.resize(kept);
  if (bytes.back() == 0xff)
    bytes.pop_back();

  J2kMqDecoder dec;
  dec.Init(bytes.data(), bytes.size());
  std::vector<unsigned> got;
  for (const auto &x : decisions)
    got.push_back(dec.Decode(x.cx));
  EXPECT_TRUE(dec.IsEnd());

  std::size_t covered = 0;
  while (covered < decisions.size() && bytes_after[covered] + 3 <= bytes.size())
    ++covered;
  ASSERT_GT(covered, 1000u);
  for (std::size_t i = 0; i < covered; ++i)
    ASSERT_EQ(got[i], decisions[i].d) << i;

  auto padded = bytes;
  padded.insert(padded.end(), 6, 0xff);
  J2kMqDecoder dec2;
  dec2.Init(padded.data(), padded.size());
  for (std::size_t i = 0; i < decisions.size(); ++i)
    ASSERT_EQ(dec2.Decode(decisions[i].cx), got[i]) << i;

  /* no data at all */
  J2kMqDecoder empty;
  empty.Init(nullptr, 0);
  for (unsigned i = 0; i < 100; ++i)
    empty.Decode(i % J2kContext::COUNT);
  EXPECT_TRUE(empty.IsEnd());
}

/* Both decision decoders (the plain one and the one without branches
   for the contexts of nearly even odds), with their bytes read ahead,
   follow the flow charts decision by decision, state by state, over
   encoder output and over damaged bytes: 0xFF followed by a byte with
   its top bit set (a carry into the bits before), by a marker code,
   at the very end. */
TEST(J2kTier1, MqDecodersAgree)
{
  MqEncoder enc;
  for (const auto &x : RandomDecisions(6000, 4))
    enc.Encode(x.d, x.cx);
  const std::vector<uint8_t> good = enc.Finish();

  std::mt19937 rng(11);
  std::vector<uint8_t> noise(1000);
  for (auto &b : noise) {
    const unsigned r = rng() % 8;
    b = r < 2 ? 0xff : r == 2 ? uint8_t(0x80 | rng() % 16)
      : r == 3 ? uint8_t(0x90 | rng() % 16) : uint8_t(rng());
  }

  const std::vector<uint8_t> cases[] = {
    good, noise, {0xff}, {0xff, 0x8f}, {0xff, 0x90, 0x12}, {0x7f, 0xff},
    {}, {std::vector<uint8_t>(40, 0xff)},
    /* a carry from 0xFF 0x8D read too early flips decision 46 */
    {0x81, 0xff, 0xac, 0xff, 0xff, 0x80, 0xff, 0x8d, 0x8b, 0x85, 0x8c, 0x88,
     0x5b, 0xff, 0xff, 0x84, 0xbf, 0xff, 0x89, 0xa4, 0x6b, 0x87, 0xdb, 0xff},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto &bytes = cases[k];
    MqReference reference(bytes.data(), bytes.size());
    J2kMqDecoder plain, even;
    plain.Init(bytes.data(), bytes.size());
    even.Init(bytes.data(), bytes.size());
    for (unsigned i = 0; i < 30000; ++i) {
      const unsigned cx = (i * 7) % J2kContext::COUNT;
      const unsigned d = reference.Decode(cx);
      ASSERT_EQ(plain.Decode(cx), d) << k << " " << i;
      auto r = even.GetRegisters();
      const unsigned e = r.DecodeEven(even.GetContexts()[cx]);
      even.SetRegisters(r);
      ASSERT_EQ(e, d) << k << " " << i;
      for (const J2kMqDecoder *dec : {&plain, &even}) {
        ASSERT_EQ(dec->GetState(cx), reference.GetState(cx)) << k << " " << i;
        ASSERT_EQ(dec->GetMps(cx), reference.GetMps(cx)) << k << " " << i;
      }
    }
    EXPECT_TRUE(plain.IsEnd() && even.IsEnd()) << k;
  }
}

/* The initial context states, and the contexts of Tables D.1 to D.4
   at a few telling neighbourhoods. */
TEST(J2kTier1, Contexts)
{
  J2kMqDecoder mq;
  EXPECT_EQ(mq.GetState(J2kContext::RUN_LENGTH), 3u);
  EXPECT_EQ(mq.GetState(J2kContext::ZERO_CODING), 4u);
  EXPECT_EQ(mq.GetState(J2kContext::UNIFORM), 46u);
  for (unsigned cx = 2; cx < J2kContext::UNIFORM; ++cx) {
    EXPECT_EQ(mq.GetState(cx), 0u) << cx;
  }

  using namespace J2kFlag;
  using namespace J2kOrientation;
  struct ZcCase {
    unsigned orientation;
    uint32_t flags;
    unsigned context;
  };
  const ZcCase zc[] = {
    {LL, 0, 1}, {LL, SIG_E | SIG_W, 9}, {LL, SIG_E | SIG_N, 8},
    {LL, SIG_W | SIG_NE, 7}, {LL, SIG_W, 6}, {LL, SIG_N | SIG_S, 5},
    {LL, SIG_S, 4}, {LL, SIG_NE | SIG_SW, 3}, {LL, SIG_NW, 2},
    {LH, SIG_N | SIG_S, 5},
    /* horizontally high-pass: vertical neighbours count as horizontal */
    {HL, SIG_N | SIG_S, 9}, {HL, SIG_E | SIG_W, 5}, {HL, SIG_S, 6},
    {HH, SIG_NE | SIG_SE | SIG_SW, 9}, {HH, SIG_NE | SIG_SE | SIG_N, 8},
    {HH, SIG_NE | SIG_SE, 7}, {HH, SIG_NE | SIG_N | SIG_W, 6},
    {HH, SIG_NE | SIG_N, 5}, {HH, SIG_NE, 4}, {HH, SIG_N | SIG_E, 3},
    {HH, SIG_N, 2}, {HH, 0, 1},
    /* bits above the low byte do not matter */
    {LL, SIG | REFINED | NEG_N, 1},
  };
  for (const auto &c : zc)
    EXPECT_EQ(J2kZeroCodingContext(c.orientation, c.flags), c.context)
      << c.orientation << " " << std::hex << c.flags;

  /* vertically causal: the last row of a stripe does not see the stripe
     below, so a lone southern neighbour leaves the "nothing around"
     context */
  EXPECT_EQ(J2kZeroCodingContext(LL, SIG_S & CAUSAL_MASK), 1u);
  EXPECT_EQ(J2kZeroCodingContext(LL, (SIG_SW | SIG_S | SIG_SE) & CAUSAL_MASK), 1u);
  EXPECT_EQ(J2kZeroCodingContext(LL, (SIG_S | SIG_N) & CAUSAL_MASK), 4u);

  struct ScCase {
    uint32_t flags;
    unsigned context, xor_bit;
  };
  const ScCase sc[] = {
    {0, 13, 0},
    {SIG_E, 16, 0}, {SIG_E | NEG_E | SIG_W | NEG_W, 16, 1},
    {SIG_E | SIG_W | NEG_W, 13, 0}, {SIG_N, 14, 0}, {SIG_N | NEG_N, 14, 1},
    {SIG_E | SIG_N, 17, 0}, {SIG_E | NEG_E | SIG_S | NEG_S, 17, 1},
    {SIG_E | SIG_N | NEG_N, 15, 0}, {SIG_W | NEG_W | SIG_S, 15, 1},
  };
  for (const auto &c : sc) {
    unsigned x = 9;
    EXPECT_EQ(J2kSignContext(c.flags, x), c.context) << std::hex << c.flags;
    EXPECT_EQ(x, c.xor_bit) << std::hex << c.flags;
  }

  EXPECT_EQ(J2kRefinementContext(SIG), 10u);
  EXPECT_EQ(J2kRefinementContext(SIG | SIG_SW), 11u);
  EXPECT_EQ(J2kRefinementContext(SIG | SIG_SW | REFINED), 12u);
}

/* A code block whose IMSB equals Mb has no bit-planes: its data is
   dropped and it decodes to zeros without error, also over a window
   that held other values. */
TEST(J2kTier1, NoBitPlanes)
{
  SampleMatrix band;
  ASSERT_TRUE(band.Create(8, 8));
  band.Fill(77);

  J2kCodeBlock cb;
  cb.x1 = cb.y1 = 8;
  ASSERT_TRUE(cb.window.BindSub(band, 0, 0, 8, 8));
  cb.imsb = 5;
  cb.first_pass = 15;
  J2kSegment &seg = cb.segments.emplace_back();
  seg.first_pass = 15;
  seg.num_passes = seg.max_passes = 7;
  seg.stream.reset(J2kMemoryStream::Open());
  const uint8_t data[] = {0x12, 0x84, 0xfe, 0x33, 0x80, 0x7f};
  seg.stream->Write(data, sizeof(data));

  EXPECT_EQ(J2kDecodeCodeBlock(cb, J2kOrientation::LL, 5, 0, 0, 16384), 0);
  EXPECT_TRUE(cb.segments.empty());
  for (unsigned r = 0; r < 8; ++r)
    for (unsigned c = 0; c < 8; ++c)
      EXPECT_EQ(band.Get(r, c), 0);
}

/* Each code-block style bit changes what the decoder does: decoding a
   stream made with the bit, but with the bit cleared, gives other
   values or fails (the values with the bit match the encoder's, see
   J2kDecodeFixtures).  Predictable termination only constrains the
   encoder, so clearing it changes nothing. */
TEST(J2kTier1, StyleBitsMatter)
{
  struct Case {
    const char *name;
    unsigned style, cleared;
    bool same;
  };
  const Case cases[] = {
    {"style1.j2k", 1, 0, false},  /* raw passes read as MQ */
    {"style2.j2k", 2, 0, false},  /* contexts not reset */
    {"style4.j2k", 4, 0, false},  /* one segment for all passes */
    {"style8.j2k", 8, 0, false},  /* the stripe below is seen */
    {"style32.j2k", 32, 0, false}, /* segmentation symbols read as data */
    {"style16.j2k", 16, 0, true},
    {"style63.j2k", 63, 63 & ~2, false},
    {"style63.j2k", 63, 63 & ~8, false},
    {"style63.j2k", 63, 63 & ~16, true},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.cleared));
    const Bytes data = ReadFile(fixtures + c.name);
    const auto reference = DecodeImages(data);
    ASSERT_EQ(reference.result, 0);
    const auto patched = DecodeImages(WithCodeBlockStyle(data, c.cleared));
    if (c.same) {
      EXPECT_EQ(patched.result, 0);
      ASSERT_EQ(patched.images.size(), 1u);
      EXPECT_EQ(patched.images[0].samples, reference.images[0].samples);
    } else {
      EXPECT_TRUE(patched.result != 0 || patched.images.size() != 1 ||
                  patched.images[0].samples != reference.images[0].samples);
    }
  }
}

/* Rounding from Q13 to integers: the nearest, an exact half toward
   zero. */
TEST(J2kReconstruct, RoundQ13)
{
  const std::pair<int32_t, int32_t> cases[] = {
    {0, 0}, {4095, 0}, {4096, 0}, {4097, 1}, {8192, 1}, {12288, 1},
    {12289, 2}, {-4095, 0}, {-4096, 0}, {-4097, -1}, {-12288, -1},
    {-12289, -2}, {INT32_MAX, 262144}, {INT32_MIN, -262144},
  };
  for (const auto &[q, expected] : cases)
    EXPECT_EQ(J2kRoundQ13(q), expected) << q;
}

/* Dequantisation: a step of exactly 1.0 only moves into Q13; any other
   step adds half a step outwards first; zero stays zero; damaged
   values saturate instead of overflowing. */
TEST(J2kReconstruct, Dequantise)
{
  struct Case {
    int32_t v;
    int64_t step;
    int32_t expected;
  };
  const Case cases[] = {
    {3, 8192, 3 * 8192}, {-3, 8192, -3 * 8192}, {0, 8192, 0},
    {3, 16384, (3 * 8192 + 4096) * 2}, {-3, 16384, -(3 * 8192 + 4096) * 2},
    {0, 16384, 0}, {1, 4096, (8192 + 4096) / 2}, {-1, 4096, -(8192 + 4096) / 2},
    {5, 12345, int32_t(((5 * 8192 + 4096) * int64_t(12345)) >> 13)},
    {-5, 12345, int32_t(((-5 * 8192 - 4096) * int64_t(12345)) >> 13)},
    /* beyond 32 bits */
    {1 << 20, 8192, INT32_MAX}, {-(1 << 20), 8192, INT32_MIN},
    {INT32_MAX, int64_t(1) << 54, INT32_MAX}, {INT32_MIN, int64_t(1) << 54, INT32_MIN},
  };
  for (const Case &c : cases)
    EXPECT_EQ(J2kDequantise(c.v, c.step), c.expected) << c.v << " " << c.step;
}

/* Steps below 1 keep all their digits: 2^-8 × (1 + 1814 / 2048) is
   60.34 in Q13, not 60.  Magnitudes that tier-1 left in the middle of
   an interval already get no half step. */
TEST(J2kReconstruct, DequantiseExactStep)
{
  struct Case {
    int32_t v;
    int64_t mantissa;
    int exponent;
    bool half;
    int32_t expected;
  };
  constexpr int64_t m1814 = 8192 + 1814 * 4;
  const Case cases[] = {
    {1000, m1814, -8, true, int32_t(((1000 * 8192 + 4096) * m1814) >> 21)},
    {-1000, m1814, -8, true, int32_t(((-1000 * 8192 - 4096) * m1814) >> 21)},
    {1000, m1814, -8, false, int32_t((1000 * 8192 * m1814) >> 21)},
    {3, 8192, 1, false, 3 * 8192 * 2},
    {3, 8192, 1, true, (3 * 8192 + 4096) * 2},
    /* a step of exactly 1.0 never adds the half */
    {3, 8192, 0, true, 3 * 8192},
    {0, m1814, -8, true, 0},
    /* far beyond 32 bits, either way */
    {INT32_MAX, m1814, 60, true, INT32_MAX},
    {INT32_MIN, m1814, 60, false, INT32_MIN},
    {INT32_MAX, m1814, -60, true, 0},
    {-5, m1814, -200, true, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(J2kDequantise(c.v, c.mantissa, c.exponent, c.half), c.expected)
      << c.v << " " << c.mantissa << " " << c.exponent << " " << c.half;

  /* the truncated step gives a gain error of half a percent */
  const double exact = 1000.5 * (1 + 1814 / 2048.) / 256;
  EXPECT_NEAR(J2kDequantise(1000, m1814, -8) / 8192., exact, 1e-3);
  EXPECT_GT(std::fabs(J2kDequantise(1000, m1814 >> 8) / 8192. - exact), 0.03);
}

/* A code block dequantised at once equals its coefficients dequantised
   one by one, for steps far below 1, around 1 and beyond what its fast
   arithmetic covers, for each rule of which magnitudes are whole
   indices, up to saturation either way. */
TEST(J2kReconstruct, DequantiseBlock)
{
  using namespace J2kWholeIndices;
  const int32_t values[] = {
    0, 1, -1, 2, -2, 3, -7, 1000, -1000, 65535, -65536, 1 << 20,
    -(1 << 20), INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1,
  };
  const int64_t mantissas[] = {0, 1, 8192, 8192 + 1814 * 4, 16383,
                               (int64_t(1) << 18) - 1, int64_t(1) << 18};
  std::vector<int> exponents{-70, -60, -50, -40, -9};
  for (int exponent = -2; exponent <= 15; ++exponent)
    exponents.push_back(exponent);
  for (const int exponent : exponents)
    for (const int64_t mantissa : mantissas)
      for (const int whole : {NONE, ALL, ONLY_ONE}) {
        SampleMatrix m;
        ASSERT_TRUE(m.Create(3, std::size(values)));
        for (unsigned r = 0; r < 3; ++r)
          for (unsigned k = 0; k < std::size(values); ++k)
            m.Set(r, k, r == 1 ? values[k] / -3 : values[k]);

        SampleMatrix expected;
        ASSERT_TRUE(expected.Create(3, std::size(values)));
        for (unsigned r = 0; r < 3; ++r)
          for (unsigned k = 0; k < std::size(values); ++k) {
            const int32_t v = m.Get(r, k);
            const bool half = whole == ALL ||
              (whole == ONLY_ONE && (v == 1 || v == -1));
            expected.Set(r, k, J2kDequantise(v, mantissa, exponent, half));
          }

        J2kDequantiseBlock(m, mantissa, exponent, whole);
        for (unsigned r = 0; r < 3; ++r)
          for (unsigned k = 0; k < std::size(values); ++k)
            ASSERT_EQ(m.Get(r, k), expected.Get(r, k))
              << "value " << expected.Get(r, k) << " mantissa " << mantissa
              << " exponent " << exponent << " rule " << whole;
      }
}

/* A constant low-pass band with empty high-pass bands comes back as the
   same constant at every level and edge: the synthesis has a DC gain of
   1 (with the constants truncated to 13 fraction bits it was about
   1 + 5e-4 over five levels, a bias of +0.5 at 1000). */
TEST(J2kReconstruct, IrreversibleSynthesisKeepsTheMean)
{
  for (const auto &[x0, y0, levels] : {std::tuple{0u, 0u, 5u}, std::tuple{3u, 1u, 5u},
                                       std::tuple{1u, 0u, 1u}}) {
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " " << levels);
    constexpr unsigned w = 67, h = 45;
    constexpr int32_t c = 1000 * 8192;
    SampleMatrix m;
    ASSERT_TRUE(m.Create(h, w));

    /* the LL band of the coarsest level at the start of the matrix */
    unsigned lw = x0 + w, lh = y0 + h, lx = x0, ly = y0;
    for (unsigned i = 0; i < levels; ++i) {
      lw = (lw + 1) / 2, lh = (lh + 1) / 2, lx = (lx + 1) / 2, ly = (ly + 1) / 2;
    }
    for (unsigned r = 0; r < lh - ly; ++r)
      for (unsigned k = 0; k < lw - lx; ++k)
        m.Set(r, k, c);

    EXPECT_EQ(J2kSynthesize(J2kTransformation::IRREVERSIBLE_9_7, levels, m,
                            x0, y0, x0 + w, y0 + h), 0);
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (unsigned r = 0; r < h; ++r)
      for (unsigned k = 0; k < w; ++k) {
        lowest = std::min(lowest, m.Get(r, k));
        highest = std::max(highest, m.Get(r, k));
      }
    /* within 0.005 of 1000 */
    EXPECT_GE(lowest, c - 41);
    EXPECT_LE(highest, c + 41);
  }
}

namespace {

/** One level of 1-D synthesis in natural order, from the standard's
    formulas, every step in 64 bits and saturated; @p x0 is the
    coordinate of the first sample. */
void
ReferenceLift(unsigned transformation, std::vector<int32_t> &x, unsigned x0)
{
  const int n = int(x.size());
  const auto is_low = [&](int i) { return ((x0 + i) & 1) == 0; };
  const auto at = [&](int i) -> const int32_t * {
    return i >= 0 && i < n ? &x[i] : nullptr;
  };

  if (n == 1) {
    if (transformation == J2kTransformation::REVERSIBLE_5_3 && !is_low(0))
      x[0] >>= 1;
    return;
  }

  /* the step on the samples of one kind from their two neighbours (a
     missing one mirrored, which makes it the other), or with a
     one-neighbour formula */
  const auto step = [&](bool low, auto both, auto one) {
    for (int i = 0; i < n; ++i) {
      if (is_low(i) != low)
        continue;
      const int32_t *l = at(i - 1), *r = at(i + 1);
      if (l != nullptr && r != nullptr)
        x[i] = J2kSaturate(both(x[i], *l, *r));
      else
        x[i] = J2kSaturate(one(x[i], l != nullptr ? *l : *r));
    }
  };

  if (transformation == J2kTransformation::REVERSIBLE_5_3) {
    step(true, [](int64_t v, int64_t a, int64_t b) { return v - ((a + b + 2) >> 2); },
         [](int64_t v, int64_t a) { return v - ((2 * a + 2) >> 2); });
    step(false, [](int64_t v, int64_t a, int64_t b) { return v + ((a + b) >> 1); },
         [](int64_t v, int64_t a) { return v + a; });
    return;
  }

  using namespace J2k97;
  for (int i = 0; i < n; ++i)
    x[i] = J2kSaturate((int64_t(x[i]) * (is_low(i) ? SCALE_LOW : SCALE_HIGH)) >>
                       FRACTION_BITS);
  const auto lift = [&](bool low, int64_t k, int64_t edge) {
    step(low, [k](int64_t v, int64_t a, int64_t b) { return v - ((k * (a + b)) >> FRACTION_BITS); },
         [edge](int64_t v, int64_t a) { return v - ((edge * a) >> FRACTION_BITS); });
  };
  lift(true, DELTA, DELTA_EDGE);
  lift(false, GAMMA, GAMMA_EDGE);
  lift(true, BETA, BETA_EDGE);
  lift(false, ALPHA, ALPHA_EDGE);
}

/** A line in split order (low-pass half first) to natural order. */
std::vector<int32_t>
Interleave(const std::vector<int32_t> &split, bool odd)
{
  const std::size_t n = split.size(), nl = odd ? n / 2 : (n + 1) / 2;
  std::vector<int32_t> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool low = ((i + odd) & 1) == 0;
    x[i] = split[low ? i / 2 : nl + i / 2];
  }
  return x;
}

} // namespace

/* One 2-D level of both filters against the formulas applied line by
   line in natural order, over shapes and parities, with coefficients
   small, just inside the range where the steps run in plain 32 bits,
   and beyond it (where they saturate). */
TEST(J2kReconstruct, SynthesisMatchesTheFormulas)
{
  using namespace J2kTransformation;
  struct Case {
    unsigned transformation;
    int32_t magnitude;
  };
  const Case cases[] = {
    {REVERSIBLE_5_3, 3000}, {REVERSIBLE_5_3, (1 << 28) - 1},
    {REVERSIBLE_5_3, 1 << 28}, {REVERSIBLE_5_3, INT32_MAX},
    {IRREVERSIBLE_9_7, 3000 * 8192}, {IRREVERSIBLE_9_7, (1 << 26) - 1},
    {IRREVERSIBLE_9_7, 1 << 26}, {IRREVERSIBLE_9_7, INT32_MAX},
  };
  const std::pair<unsigned, unsigned> shapes[] = {
    {1, 1}, {1, 7}, {6, 1}, {2, 2}, {5, 3}, {17, 33}, {40, 21},
  };

  std::mt19937 rng(5);
  for (const Case &c : cases)
    for (const auto &[w, h] : shapes)
      for (unsigned parity = 0; parity < 4; ++parity) {
        const bool x_odd = parity & 1, y_odd = parity & 2;
        SCOPED_TRACE(testing::Message() << c.transformation << " " << c.magnitude
                     << " " << w << "x" << h << " " << x_odd << y_odd);

        std::uniform_int_distribution<int32_t> value(-c.magnitude, c.magnitude);
        std::vector<std::vector<int32_t>> expected(h, std::vector<int32_t>(w));
        SampleMatrix m;
        ASSERT_TRUE(m.Create(h, w));
        for (unsigned r = 0; r < h; ++r)
          for (unsigned k = 0; k < w; ++k) {
            /* some samples at the extremes */
            const int32_t v = rng() % 5 == 0 ? (rng() % 2 ? c.magnitude : -c.magnitude)
              : value(rng);
            m.Set(r, k, v);
            expected[r][k] = v;
          }

        for (auto &row : expected) {
          row = Interleave(row, x_odd);
          ReferenceLift(c.transformation, row, x_odd);
        }
        for (unsigned k = 0; k < w; ++k) {
          std::vector<int32_t> column(h);
          for (unsigned r = 0; r < h; ++r)
            column[r] = expected[r][k];
          column = Interleave(column, y_odd);
          ReferenceLift(c.transformation, column, y_odd);
          for (unsigned r = 0; r < h; ++r)
            expected[r][k] = column[r];
        }

        ASSERT_EQ(J2kSynthesis2D(c.transformation, m, x_odd, y_odd, w, h), 0);
        for (unsigned r = 0; r < h; ++r)
          for (unsigned k = 0; k < w; ++k)
            ASSERT_EQ(m.Get(r, k), expected[r][k]) << r << "," << k;
      }
}

/* ROI de-shifting: ROI coefficients come down by s, background ones go
   up by g and lose the bits from Mb on; the sign stays; shifts of any
   size are safe. */
TEST(J2kReconstruct, RoiShift)
{
  struct Case {
    int32_t v;
    int s, g, mb;
    int32_t expected;
  };
  const Case cases[] = {
    {-20, 3, 0, 10, -2}, {20, 3, 0, 10, 2}, {8, 3, 0, 10, 1},
    {5, 3, 2, 10, 20}, {-5, 3, 2, 10, -20}, {5, 3, 2, 4, 4},
    {7, 3, 200, 30, 0}, {7, 3, 63, 37, 0}, {1, 0, 40, 37, 1}, {0, 0, 40, 37, 0},
    {INT32_MIN, 31, 0, 30, -1}, {INT32_MAX, 31, 0, 30, (1 << 30) - 1},
    /* a negative s counts as 0 */
    {3, -5, 7, 12, 3},
  };
  for (const Case &c : cases)
    EXPECT_EQ(J2kRoiShift(c.v, c.s, c.g, c.mb), c.expected)
      << c.v << " " << c.s << " " << c.g << " " << c.mb;
}

/* One sample wide: the 5/3 row step halves a sample at an odd x0 and
   keeps it at an even one; the 9/7 step keeps it either way.  No
   decomposition levels leave the matrix as it is. */
TEST(J2kReconstruct, NarrowSynthesis)
{
  const int32_t column[] = {7, -7, 100, -3, 0, 41, -100, 9, 1};
  constexpr unsigned h = std::size(column);

  const auto run = [&](unsigned transformation, bool x_odd, bool y_odd,
                       bool halve_first) {
    SampleMatrix m;
    EXPECT_TRUE(m.Create(h, 1));
    for (unsigned r = 0; r < h; ++r)
      m.Set(r, 0, halve_first ? column[r] >> 1 : column[r]);
    EXPECT_EQ(J2kSynthesis2D(transformation, m, x_odd, y_odd, 1, h), 0);
    std::vector<int32_t> v;
    for (unsigned r = 0; r < h; ++r)
      v.push_back(m.Get(r, 0));
    return v;
  };

  using namespace J2kTransformation;
  for (const bool y_odd : {false, true}) {
    EXPECT_EQ(run(REVERSIBLE_5_3, true, y_odd, false),
              run(REVERSIBLE_5_3, false, y_odd, true));
    EXPECT_NE(run(REVERSIBLE_5_3, true, y_odd, false),
              run(REVERSIBLE_5_3, false, y_odd, false));
    EXPECT_EQ(run(IRREVERSIBLE_9_7, true, y_odd, false),
              run(IRREVERSIBLE_9_7, false, y_odd, false));
  }

  /* a single sample */
  for (const auto &[x_odd, in, out] : {std::tuple{true, 7, 3}, std::tuple{true, -7, -4},
                                       std::tuple{false, 7, 7}}) {
    SampleMatrix m;
    ASSERT_TRUE(m.Create(1, 1));
    m.Set(0, 0, in);
    EXPECT_EQ(J2kSynthesis2D(REVERSIBLE_5_3, m, x_odd, false, 1, 1), 0);
    EXPECT_EQ(m.Get(0, 0), out);
    m.Set(0, 0, in);
    EXPECT_EQ(J2kSynthesis2D(IRREVERSIBLE_9_7, m, x_odd, true, 1, 1), 0);
    EXPECT_EQ(m.Get(0, 0), in);
  }

  SampleMatrix m;
  ASSERT_TRUE(m.Create(3, 4));
  for (unsigned i = 0; i < 12; ++i)
    m.Set(i / 4, i % 4, int32_t(i * 37) - 200);
  EXPECT_EQ(J2kSynthesize(REVERSIBLE_5_3, 0, m, 1, 1, 5, 4), 0);
  EXPECT_EQ(J2kSynthesize(IRREVERSIBLE_9_7, 0, m, 1, 1, 5, 4), 0);
  for (unsigned i = 0; i < 12; ++i)
    EXPECT_EQ(m.Get(i / 4, i % 4), int32_t(i * 37) - 200);
}

/* Coefficients at the ends of the 32-bit range go through every level
   of both filters without overflowing (UBSan watches) and stay in
   range. */
TEST(J2kReconstruct, ExtremeCoefficients)
{
  using namespace J2kTransformation;
  for (const unsigned transformation : {REVERSIBLE_5_3, IRREVERSIBLE_9_7}) {
    SampleMatrix m;
    ASSERT_TRUE(m.Create(37, 41));
    for (unsigned r = 0; r < 37; ++r)
      for (unsigned c = 0; c < 41; ++c)
        m.Set(r, c, (r + c) % 3 == 0 ? INT32_MAX : (r * c) % 2 ? INT32_MIN : 0);
    EXPECT_EQ(J2kSynthesize(transformation, 5, m, 3, 1, 44, 38), 0);
    J2kFinishComponent(m, transformation == IRREVERSIBLE_9_7, 16, true);
    for (unsigned r = 0; r < 37; ++r)
      for (unsigned c = 0; c < 41; ++c) {
        EXPECT_GE(m.Get(r, c), -32768);
        EXPECT_LE(m.Get(r, c), 32767);
      }
  }
}

/* The last steps: signed components are clipped but not shifted,
   unsigned ones shifted by half their range and clipped, 9/7 values
   rounded from Q13 first; 30 bits and more are not clipped. */
TEST(J2kReconstruct, ShiftAndClip)
{
  struct Case {
    bool irreversible;
    unsigned precision;
    bool is_signed;
    int32_t in, out;
  };
  const Case cases[] = {
    {false, 16, true, -40000, -32768}, {false, 16, true, 40000, 32767},
    {false, 16, true, -32768, -32768}, {false, 16, true, 1234, 1234},
    {false, 8, false, -200, 0}, {false, 8, false, -128, 0},
    {false, 8, false, 0, 128}, {false, 8, false, 127, 255},
    {false, 8, false, 200, 255}, {true, 8, false, 4096, 128},
    {true, 8, false, 4097, 129}, {true, 8, false, -4097, 127},
    {true, 16, true, -40000 * 8192, -32768},
    {false, 30, false, INT32_MAX - 5, INT32_MAX},
    {false, 31, true, INT32_MIN, INT32_MIN},
    {false, 1, false, 5, 1}, {false, 2, true, -5, -2},
    {false, 38, false, 0, INT32_MAX},
  };
  for (const Case &c : cases) {
    SampleMatrix m;
    ASSERT_TRUE(m.Create(1, 1));
    m.Set(0, 0, c.in);
    J2kFinishComponent(m, c.irreversible, c.precision, c.is_signed);
    EXPECT_EQ(m.Get(0, 0), c.out) << c.in << " P" << c.precision;
  }
}
