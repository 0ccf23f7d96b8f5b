#include "Tier1.hpp"
#include "BitReader.hpp"
#include "J2kDecoder.hpp"
#include "Stream.hpp"
#include "TileStructure.hpp"

#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

using namespace J2kFlag;

namespace {

/* Table C.2: Qe, NMPS, NLPS, SWITCH */
struct MqRow {
  uint16_t qe;
  uint8_t nmps, nlps, exchange;
};

constexpr MqRow mq_rows[47] = {
  {0x5601, 1, 1, 1}, {0x3401, 2, 6, 0}, {0x1801, 3, 9, 0},
  {0x0ac1, 4, 12, 0}, {0x0521, 5, 29, 0}, {0x0221, 38, 33, 0},
  {0x5601, 7, 6, 1}, {0x5401, 8, 14, 0}, {0x4801, 9, 14, 0},
  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
  {0x1c01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
  {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0},
  {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0}, {0x3001, 21, 19, 0},
  {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
  {0x1c01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0},
  {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
  {0x0ac1, 31, 28, 0}, {0x09c1, 32, 29, 0}, {0x08a1, 33, 30, 0},
  {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02a1, 36, 33, 0},
  {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0},
  {0x0085, 40, 37, 0}, {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0},
  {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
  {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

constexpr J2kMqStateTable
MakeMqStates() noexcept
{
  J2kMqStateTable t{};
  for (unsigned i = 0; i < 47; ++i) {
    for (unsigned mps = 0; mps < 2; ++mps) {
      const MqRow &row = mq_rows[i];
      const unsigned lps_mps = row.exchange ? mps ^ 1 : mps;
      const unsigned nmps = 2 * row.nmps + mps, nlps = 2 * row.nlps + lps_mps;
      t.next[2 * i + mps] = J2kMqPack(mq_rows[row.nmps].qe, nmps) |
        J2kMqPack(mq_rows[row.nlps].qe, nlps) << 32;
      t.qe[2 * i + mps] = row.qe;
    }
  }
  return t;
}

/* the context lookup tables, built at compile time: process-wide,
   read-only and the same on every run */
struct ContextTables {
  /* per orientation and low byte of the flag word */
  uint8_t zero_coding[4][256];

  /* per bits 4 to 11 of the flag word */
  uint8_t sign[256];
  uint8_t sign_xor[256];
};

constexpr unsigned
ZeroCodingLabel(unsigned orientation, unsigned byte) noexcept
{
  const unsigned d = ((byte & SIG_NE) != 0) + ((byte & SIG_SE) != 0) +
    ((byte & SIG_SW) != 0) + ((byte & SIG_NW) != 0);
  unsigned h = ((byte & SIG_E) != 0) + ((byte & SIG_W) != 0);
  unsigned v = ((byte & SIG_N) != 0) + ((byte & SIG_S) != 0);

  if (orientation == J2kOrientation::HH) {
    const unsigned hv = h + v;
    if (d >= 3)
      return 8;
    if (d == 2)
      return hv >= 1 ? 7 : 6;
    if (d == 1)
      return hv >= 2 ? 5 : hv == 1 ? 4 : 3;
    return hv >= 2 ? 2 : hv == 1 ? 1 : 0;
  }

  if (orientation == J2kOrientation::HL)
    /* horizontally high-pass: the roles of the neighbours swap */
    std::swap(h, v);

  if (h == 2)
    return 8;
  if (h == 1)
    return v >= 1 ? 7 : d >= 1 ? 6 : 5;
  if (v == 2)
    return 4;
  if (v == 1)
    return 3;
  return d >= 2 ? 2 : d == 1 ? 1 : 0;
}

constexpr int
SignContribution(unsigned significant, unsigned negative) noexcept
{
  return significant ? (negative ? -1 : 1) : 0;
}

constexpr ContextTables
MakeContextTables() noexcept
{
  ContextTables t{};
  for (unsigned o = 0; o < 4; ++o)
    for (unsigned b = 0; b < 256; ++b)
      t.zero_coding[o][b] =
        uint8_t(J2kContext::ZERO_CODING + ZeroCodingLabel(o, b));

  for (unsigned i = 0; i < 256; ++i) {
    const uint32_t f = i << 4;
    const int hc = SignContribution(f & SIG_E, f & NEG_E) +
      SignContribution(f & SIG_W, f & NEG_W);
    const int vc = SignContribution(f & SIG_N, f & NEG_N) +
      SignContribution(f & SIG_S, f & NEG_S);
    int h = std::clamp(hc, -1, 1), v = std::clamp(vc, -1, 1);

    /* Table D.3: (H, V) and (-H, -V) share a context, the XOR bit
       telling them apart */
    unsigned x = 0;
    if (h < 0 || (h == 0 && v < 0)) {
      h = -h;
      v = -v;
      x = 1;
    }

    unsigned label;
    if (h == 0)
      label = v == 0 ? 0 : 1;
    else
      label = v == 1 ? 4 : v == 0 ? 3 : 2;

    t.sign[i] = uint8_t(J2kContext::SIGN + label);
    t.sign_xor[i] = uint8_t(x);
  }
  return t;
}

constexpr ContextTables context_tables = MakeContextTables();

/** the decoded segment bytes of a memory stream */
struct Bytes {
  const uint8_t *data = nullptr;
  std::size_t length = 0;
};

Bytes
SegmentBytes(const J2kSegment &seg) noexcept
{
  if (seg.stream == nullptr)
    return {};
  const auto *m = static_cast<const J2kMemoryStream *>(seg.stream->object);
  return {m->data, m->length};
}

/*
 * The flag matrix holds one word per column of a stripe (four rows).
 * Bits 0 to 17 are the significance of the 3 × 6 neighbourhood: rows
 * -1 to 4 of the stripe, three bits each (west, this column, east), so
 * that the context of row j is bits 3j to 3j + 8 and a column with
 * nothing significant in or around it is a zero word.  Bits 18 to 31
 * hold per row the sign (rows -1 to 4), the refined and the visited
 * mark of the four samples.
 */
namespace Packed {

constexpr unsigned
SigBit(int row, unsigned column) noexcept
{
  return unsigned(3 * (row + 1)) + column;
}

/* significance of row j of this column */
constexpr uint32_t
Sig(unsigned j) noexcept
{
  return 1u << SigBit(int(j), 1);
}

constexpr unsigned
NegBit(int row) noexcept
{
  return row < 0 ? 18 : unsigned(19 + 3 * row);
}

constexpr uint32_t
Refined(unsigned j) noexcept
{
  return 1u << (20 + 3 * j);
}

constexpr uint32_t
Visited(unsigned j) noexcept
{
  return 1u << (21 + 3 * j);
}

/* rows 0 to 3, each bit moved down to bit 3j */
constexpr uint32_t ROWS = 0x249;
constexpr uint32_t ALL_VISITED = ROWS << 21;

static_assert(NegBit(4) == 31 && Visited(3) == 1u << 30);

/** the rows of a column, at bits 3 j, that are not significant but
    have something significant around */
constexpr uint32_t
Candidates(uint32_t w) noexcept
{
  /* per row -1 to 4, at bit 3 (row + 1): any of its three columns */
  const uint32_t sig = w & 0x3ffff;
  const uint32_t any = (sig | sig >> 1 | sig >> 2) & 0x9249;
  /* per row 0 to 3: its own row or the one above or below */
  return (any | any >> 3 | any >> 6) & ~(w >> 4) & ROWS;
}

static_assert(Candidates(0) == 0 &&
              Candidates(Sig(0) | Sig(1) | Sig(2) | Sig(3)) == 0 &&
              Candidates(1u << SigBit(-1, 0)) == 1 &&
              Candidates(1u << SigBit(4, 2)) == 1u << 9 &&
              Candidates(Sig(1)) == (1u | 1u << 6));

/** the old-style flag byte (Table D.1 neighbours) of a 3 × 3 window */
constexpr unsigned
NeighbourByte(unsigned window) noexcept
{
  const auto bit = [window](unsigned row, unsigned column) {
    return (window >> (3 * row + column)) & 1;
  };
  return bit(0, 0) * SIG_NW | bit(0, 1) * SIG_N | bit(0, 2) * SIG_NE |
    bit(1, 0) * SIG_W | bit(1, 2) * SIG_E |
    bit(2, 0) * SIG_SW | bit(2, 1) * SIG_S | bit(2, 2) * SIG_SE;
}

} // namespace Packed

struct PackedTables {
  /* per orientation and 3 × 3 window */
  uint8_t zero_coding[4][512];
};

constexpr PackedTables
MakePackedTables() noexcept
{
  PackedTables t{};
  for (unsigned o = 0; o < 4; ++o)
    for (unsigned w = 0; w < 512; ++w)
      t.zero_coding[o][w] = context_tables.zero_coding[o][Packed::NeighbourByte(w)];
  return t;
}

constexpr PackedTables packed_tables = MakePackedTables();

/** One code block being decoded: flag matrix and coefficients. */
struct Block {
  unsigned width, height;

  /** words per stripe (width + 2) */
  unsigned fstride;

  /** (stripes + 2) × (width + 2) words, with a border of zero words */
  uint32_t *flags;

  /** the magnitudes, straight in the code block's window: row y
      starts at coefficients + y × mstride */
  int32_t *coefficients;
  std::size_t mstride;

  const uint8_t *zero_coding;

  /** room for the refinements of one stripe (4 × width; a code block
      is at most 1024 wide) */
  uint16_t *refinements;

  bool causal;
};

/** Marks row @p j of the column at @p f significant: its own word is
    the local @p w, the neighbours' words are in memory. */
template<bool causal>
[[gnu::always_inline]] inline void
SetSignificant(uint32_t &w, uint32_t *f, std::size_t stride, unsigned j,
               uint32_t negative) noexcept
{
  using namespace Packed;
  w |= Sig(j) | negative << NegBit(int(j));
  f[-1] |= 1u << SigBit(int(j), 2);
  f[1] |= 1u << SigBit(int(j), 0);

  if (j == 0 && !causal) {
    /* row 4 of the stripe above */
    uint32_t *up = f - stride;
    up[-1] |= 1u << SigBit(4, 2);
    up[0] |= 1u << SigBit(4, 1) | negative << NegBit(4);
    up[1] |= 1u << SigBit(4, 0);
  } else if (j == 3) {
    /* row -1 of the stripe below */
    uint32_t *down = f + stride;
    down[-1] |= 1u << SigBit(-1, 2);
    down[0] |= 1u << SigBit(-1, 1) | negative << NegBit(-1);
    down[1] |= 1u << SigBit(-1, 0);
  }
}

/** the sign-context index (bits 4 to 11 of the old flag word, moved
    down) of row @p j */
[[gnu::always_inline]] inline unsigned
SignIndex(uint32_t w, const uint32_t *f, unsigned j) noexcept
{
  using namespace Packed;
  const int r = int(j);
  const unsigned sig_n = (w >> SigBit(r - 1, 1)) & 1,
    sig_e = (w >> SigBit(r, 2)) & 1, sig_s = (w >> SigBit(r + 1, 1)) & 1,
    sig_w = (w >> SigBit(r, 0)) & 1;
  const unsigned neg_n = (w >> NegBit(r - 1)) & 1,
    neg_e = (f[1] >> NegBit(r)) & 1, neg_s = (w >> NegBit(r + 1)) & 1,
    neg_w = (f[-1] >> NegBit(r)) & 1;
  return sig_n | sig_e << 1 | sig_s << 2 | sig_w << 3 |
    neg_n << 4 | neg_e << 5 | neg_s << 6 | neg_w << 7;
}

static_assert(SIG_N == 1 << 4 && SIG_E == 1 << 5 && SIG_S == 1 << 6 &&
              SIG_W == 1 << 7 && NEG_N == 1 << 8 && NEG_E == 1 << 9 &&
              NEG_S == 1 << 10 && NEG_W == 1 << 11);

/** The MQ decoder's registers in locals, for one pass. */
struct MqSource {
  J2kMqDecoder::Registers r;
  J2kMqContext *cx;

  explicit MqSource(J2kMqDecoder &mq) noexcept
    :r(mq.GetRegisters()), cx(mq.GetContexts()) {}

  [[gnu::always_inline]]
  unsigned Decode(unsigned context) noexcept {
    return r.Decode(cx[context]);
  }

  /** a decision close to even odds: no branch on its value inside the
      decoder (see DecodeEven) */
  [[gnu::always_inline]]
  unsigned Even(unsigned context) noexcept {
    return r.DecodeEven(cx[context]);
  }

  [[gnu::always_inline]]
  unsigned Significance(unsigned context) noexcept {
    return Even(context);
  }

  [[gnu::always_inline]]
  unsigned Sign(uint32_t w, const uint32_t *f, unsigned j) noexcept {
    const unsigned i = SignIndex(w, f, j);
    return r.DecodeEven(cx[context_tables.sign[i]]) ^
      context_tables.sign_xor[i];
  }

  [[gnu::always_inline]]
  unsigned Refinement(uint32_t w, unsigned j) noexcept {
    /* refined before: +2; else anything significant around: +1.  In
       arithmetic, as whether a coefficient was refined is a coin toss
       in the first planes. */
    const unsigned refined = (w >> (20 + 3 * j)) & 1;
    const unsigned around = ((w >> 3 * j) & 0x1ef) != 0;
    return r.DecodeEven(cx[J2kContext::REFINEMENT + 2 * refined +
                           (around & ~refined)]);
  }

  bool Failed() const noexcept {
    return false;
  }
};

struct RawSource {
  J2kBitReader *br;
  bool failed = false;

  unsigned Bit() noexcept {
    const int bit = br->ReadBit();
    if (bit < 0) {
      failed = true;
      return 0;
    }
    return unsigned(bit);
  }

  unsigned Significance(unsigned) noexcept {
    return Bit();
  }

  unsigned Sign(uint32_t, const uint32_t *, unsigned) noexcept {
    return Bit();
  }

  unsigned Refinement(uint32_t, unsigned) noexcept {
    return Bit();
  }

  bool Failed() const noexcept {
    return failed;
  }
};

/* The passes take their decision source by value and return it, so that
   the MQ registers live in machine registers for the whole pass; every
   field of the block is read into a local once for the same reason.
   The word of the current column stays in a local for the same reason,
   and is stored once per column. */

template<bool causal, typename Source>
Source
SignificancePass(const Block &blk, int b, Source src) noexcept
{
  using namespace Packed;
  const int32_t value = int32_t((1u << b) | ((1u << b) >> 1));
  const std::size_t stride = blk.fstride, mstride = blk.mstride;
  const unsigned width = blk.width, height = blk.height;
  const uint8_t *const zc = blk.zero_coding;

  const auto visit = [&](uint32_t &w, uint32_t *f, int32_t *m, unsigned j)
    __attribute__((always_inline)) {
    const unsigned window = (w >> 3 * j) & 0x1ff;
    /* significant, or nothing significant around */
    if ((window & 0x10) != 0 || window == 0)
      return;

    w |= Visited(j);
    if (src.Significance(zc[window])) {
      const unsigned negative = src.Sign(w, f, j);
      m[j * mstride] = value;
      SetSignificant<causal>(w, f, stride, j, negative);
    }
  };

  uint32_t *f = blk.flags + stride + 1;
  for (unsigned y0 = 0; y0 < height; y0 += 4, f += 2) {
    const unsigned rows = std::min(4u, height - y0);
    int32_t *m = blk.coefficients + std::size_t(y0) * mstride;

    if (rows == 4) {
      for (unsigned x = 0; x < width; ++x, ++f, ++m) {
        uint32_t w = *f;
        if (Candidates(w) == 0)
          /* each of the four significant or with nothing around */
          continue;

        visit(w, f, m, 0);
        visit(w, f, m, 1);
        visit(w, f, m, 2);
        visit(w, f, m, 3);
        *f = w;
      }
    } else {
      for (unsigned x = 0; x < width; ++x, ++f, ++m) {
        uint32_t w = *f;
        for (unsigned j = 0; j < rows; ++j)
          visit(w, f, m, j);
        *f = w;
      }
    }
  }

  return src;
}

/**
 * The refinement pass with the MQ decoder over one stripe of four rows:
 * first the coefficients to refine are listed (column × 4 + row),
 * without a branch on which rows of a column need it, then refined in
 * one loop.  A test per row would follow the data, a branch the
 * processor guesses wrong about as often as not in the first planes.
 *
 * @return @p f past the stripe
 */
[[gnu::always_inline]] inline uint32_t *
RefineStripe(const Block &blk, uint32_t *f, int32_t *m, int32_t half,
             int32_t down, MqSource &src) noexcept
{
  using namespace Packed;
  uint16_t *const list = blk.refinements;
  const unsigned width = blk.width;
  unsigned n = 0;
  for (unsigned x = 0; x < width; ++x) {
    const uint32_t w = f[x];
    /* the rows to refine, at bits 3 j: significant, not visited */
    const uint32_t need = (w >> 4) & ~(w >> 21) & ROWS;
    if (need == 0)
      continue;

    const unsigned e = x << 2;
    list[n] = uint16_t(e);
    n += need & 1;
    list[n] = uint16_t(e | 1);
    n += (need >> 3) & 1;
    list[n] = uint16_t(e | 2);
    n += (need >> 6) & 1;
    list[n] = uint16_t(e | 3);
    n += need >> 9;
  }

  const std::size_t mstride = blk.mstride;
  const std::size_t row_at[4] = {0, mstride, 2 * mstride, 3 * mstride};
  for (unsigned i = 0; i < n; ++i) {
    const unsigned x = list[i] >> 2, j = list[i] & 3;
    const uint32_t w = f[x];
    /* half or -down, without a branch on the decision */
    const int32_t d = int32_t(src.Refinement(w, j));
    m[x + row_at[j]] += (-d & (half + down)) - down;
    f[x] = w | Refined(j);
  }
  return f + width;
}

template<bool causal, typename Source>
Source
RefinementPass(const Block &blk, int b, Source src) noexcept
{
  using namespace Packed;
  const int32_t half = int32_t((1u << b) >> 1);
  const int32_t down = half != 0 ? half : 1;
  const std::size_t stride = blk.fstride, mstride = blk.mstride;
  const unsigned width = blk.width, height = blk.height;

  const auto visit = [&](uint32_t &w, int32_t *m, unsigned j)
    __attribute__((always_inline)) {
    if ((w & (Sig(j) | Visited(j))) != Sig(j))
      return;

    /* half or -down, without a branch on the decision */
    const int32_t d = int32_t(src.Refinement(w, j));
    m[j * mstride] += (-d & (half + down)) - down;
    w |= Refined(j);
  };

  uint32_t *f = blk.flags + stride + 1;
  for (unsigned y0 = 0; y0 < height; y0 += 4, f += 2) {
    const unsigned rows = std::min(4u, height - y0);
    int32_t *m = blk.coefficients + std::size_t(y0) * mstride;

    if constexpr (std::is_same_v<Source, MqSource>) {
      if (rows == 4) {
        f = RefineStripe(blk, f, m, half, down, src);
        continue;
      }
    }

    if (rows == 4) {
      for (unsigned x = 0; x < width; ++x, ++f, ++m) {
        uint32_t w = *f;
        if ((w & ROWS << 4) == 0)
          continue;

        visit(w, m, 0);
        visit(w, m, 1);
        visit(w, m, 2);
        visit(w, m, 3);
        *f = w;
      }
    } else {
      for (unsigned x = 0; x < width; ++x, ++f, ++m) {
        uint32_t w = *f;
        for (unsigned j = 0; j < rows; ++j)
          visit(w, m, j);
        *f = w;
      }
    }
  }

  return src;
}

template<bool causal>
MqSource
CleanupPass(const Block &blk, int b, MqSource src, bool segmentation) noexcept
{
  using namespace Packed;
  const int32_t value = int32_t((1u << b) | ((1u << b) >> 1));
  const std::size_t stride = blk.fstride, mstride = blk.mstride;
  const unsigned width = blk.width, height = blk.height;
  const uint8_t *const zc = blk.zero_coding;

  /* the ordinary decoding of one coefficient */
  const auto visit = [&](uint32_t &w, uint32_t *f, int32_t *m, unsigned j)
    __attribute__((always_inline)) {
    if (w & (Sig(j) | Visited(j)))
      return;

    if (src.Even(zc[(w >> 3 * j) & 0x1ff])) {
      const unsigned negative = src.Sign(w, f, j);
      m[j * mstride] = value;
      SetSignificant<causal>(w, f, stride, j, negative);
    }
  };

  uint32_t *f = blk.flags + stride + 1;
  for (unsigned y0 = 0; y0 < height; y0 += 4, f += 2) {
    const unsigned rows = std::min(4u, height - y0);
    int32_t *m = blk.coefficients + std::size_t(y0) * mstride;

    if (rows < 4) {
      for (unsigned x = 0; x < width; ++x, ++f, ++m) {
        uint32_t w = *f;
        for (unsigned j = 0; j < rows; ++j)
          visit(w, f, m, j);
        *f = w & ~ALL_VISITED;
      }
      continue;
    }

    for (unsigned x = 0; x < width; ++x, ++f, ++m) {
      uint32_t w = *f;

      if (w == 0) {
        /* a whole column of four with nothing around: run-length mode */
        if (!src.Decode(J2kContext::RUN_LENGTH))
          continue;

        unsigned r = src.Even(J2kContext::UNIFORM) << 1;
        r |= src.Even(J2kContext::UNIFORM);

        const unsigned negative = src.Sign(w, f, r);
        m[r * mstride] = value;
        SetSignificant<causal>(w, f, stride, r, negative);

        /* the rest of the column decodes as usual */
        switch (r) {
        case 0:
          visit(w, f, m, 1);
          [[fallthrough]];
        case 1:
          visit(w, f, m, 2);
          [[fallthrough]];
        case 2:
          visit(w, f, m, 3);
        }
        *f = w;
        continue;
      }

      /* significant or visited, all four: only the marks to clear */
      if (((w >> 4 | w >> 21) & ROWS) != ROWS) {
        visit(w, f, m, 0);
        visit(w, f, m, 1);
        visit(w, f, m, 2);
        visit(w, f, m, 3);
      }
      *f = w & ~ALL_VISITED;
    }
  }

  if (segmentation)
    /* four decisions whose value is not checked */
    for (unsigned i = 0; i < 4; ++i)
      src.Decode(J2kContext::UNIFORM);

  return src;
}

/** Runs one pass with the decision source and writes the MQ decoder's
    registers back. */
template<bool causal>
void
MqPass(unsigned kind, const Block &blk, int plane, J2kMqDecoder &mq,
       bool segmentation) noexcept
{
  MqSource src{mq};
  switch (kind) {
  case 0:
    src = CleanupPass<causal>(blk, plane, src, segmentation);
    break;
  case 1:
    src = SignificancePass<causal>(blk, plane, src);
    break;
  default:
    src = RefinementPass<causal>(blk, plane, src);
    break;
  }
  mq.SetRegisters(src.r);
}

struct Scratch {
  std::vector<uint32_t> flags;
  std::vector<uint16_t> refinements;
};

int
DecodeBlock(J2kCodeBlock &cb, unsigned orientation, int num_bitplanes,
            int roi_shift, unsigned style, unsigned max_layers,
            Scratch &scratch)
{
  if (cb.segments.empty())
    return 0;

  const unsigned width = cb.x1 - cb.x0, height = cb.y1 - cb.y0;
  if (width == 0 || height == 0 ||
      width != cb.window.GetNumCols() || height != cb.window.GetNumRows()) {
    cb.segments.clear();
    return width == 0 || height == 0 ? 0 : -1;
  }

  const std::size_t fstride = std::size_t(width) + 2;
  const std::size_t stripes = (std::size_t(height) + 3) / 4;
  scratch.flags.assign(fstride * (stripes + 2), 0);

  /* the passes address the window as one block of rows a fixed stride
     apart, which is how windows are made */
  int32_t *const coefficients = cb.window.GetRow(0);
  const std::size_t mstride = height > 1
    ? std::size_t(cb.window.GetRow(1) - coefficients) : width;
  for (unsigned y = 0; y < height; ++y) {
    if (cb.window.GetRow(y) != coefficients + y * mstride) {
      cb.segments.clear();
      return -1;
    }
    std::fill_n(cb.window.GetRow(y), width, 0);
  }

  scratch.refinements.resize(4 * std::size_t(width));

  Block blk{width, height, unsigned(fstride), scratch.flags.data(),
            coefficients, mstride,
            packed_tables.zero_coding[orientation & 3],
            scratch.refinements.data(),
            (style & J2kCodeBlockStyle::VERTICALLY_CAUSAL) != 0};

  const bool reset = style & J2kCodeBlockStyle::RESET;
  const bool segmentation = style & J2kCodeBlockStyle::SEGMENTATION_SYMBOLS;

  J2kMqDecoder mq;
  bool mq_started = false;
  int result = 0;

  /* the bit-plane of the first pass */
  const int64_t top = int64_t(roi_shift) + num_bitplanes - 1 - int64_t(cb.imsb);
  int last_bitplane = 0;
  bool last_pass_significance = false;

  for (J2kSegment &seg : cb.segments) {
    if (seg.layer >= max_layers)
      break;

    const Bytes bytes = SegmentBytes(seg);
    const bool raw = seg.kind == J2kSegment::RAW;

    J2kBitReader br;
    if (raw) {
      if (seg.stream != nullptr) {
        if (seg.stream->Rewind() < 0) {
          result = -1;
          break;
        }
        seg.stream->SetTransferCount(0);
        br.Open(*seg.stream);
      }
    } else {
      if (!mq_started) {
        mq.ResetContexts();
        mq_started = true;
      }
      mq.Init(bytes.data, bytes.length);
    }

    bool stop = false;
    for (unsigned i = 0; i < seg.num_passes; ++i) {
      const unsigned p = seg.first_pass + i;
      const int64_t b = top - int64_t(p - cb.first_pass + 2) / 3;
      if (b < 0) {
        /* more passes than bit-planes: the rest is dropped */
        stop = true;
        break;
      }

      const int plane = int(std::min<int64_t>(b, 30));
      last_bitplane = plane;
      last_pass_significance = p % 3 == 1;
      const unsigned kind = p % 3;
      if (kind == 0 && raw) {
        /* a raw segment never holds a cleanup pass */
        stop = true;
      } else if (!raw) {
        if (blk.causal)
          MqPass<true>(kind, blk, plane, mq, segmentation);
        else
          MqPass<false>(kind, blk, plane, mq, segmentation);
      } else {
        RawSource src{&br};
        if (kind == 1)
          src = blk.causal ? SignificancePass<true>(blk, plane, src)
            : SignificancePass<false>(blk, plane, src);
        else
          src = blk.causal ? RefinementPass<true>(blk, plane, src)
            : RefinementPass<false>(blk, plane, src);
        if (src.Failed())
          result = -1;
      }

      if (result < 0 || stop)
        break;

      if (reset)
        mq.ResetContexts();
    }

    if (raw && result == 0 && seg.stream != nullptr) {
      /* a pattern mismatch is no error */
      if (style & J2kCodeBlockStyle::PREDICTABLE_TERMINATION) {
        if (br.Align(true, 0x7f, 0x2a) < 0)
          result = -1;
      } else if (br.Align() < 0)
        result = -1;
    }
    br.Close();

    if (result < 0 || stop)
      break;
  }

  /* the segments have served */
  cb.segments.clear();
  cb.segments.shrink_to_fit();

  if (result < 0)
    return -1;

  cb.last_bitplane = last_bitplane;
  cb.last_pass_significance = last_pass_significance;

  /* the signs, in place */
  const uint32_t *f = blk.flags + fstride + 1;
  for (unsigned y = 0; y < height; ++y) {
    if (y > 0 && y % 4 == 0)
      f += fstride;
    const unsigned shift = Packed::NegBit(int(y % 4));
    int32_t *row = coefficients + y * mstride;
    for (unsigned x = 0; x < width; ++x)
      row[x] = (f[x] >> shift) & 1 ? -row[x] : row[x];
  }

  return 0;
}

} // namespace

constexpr J2kMqStateTable j2k_mq_state_table = MakeMqStates();

unsigned
J2kZeroCodingContext(unsigned orientation, uint32_t flags) noexcept
{
  return context_tables.zero_coding[orientation & 3][flags & 0xff];
}

unsigned
J2kSignContext(uint32_t flags, unsigned &xor_bit) noexcept
{
  const unsigned i = (flags >> 4) & 0xff;
  xor_bit = context_tables.sign_xor[i];
  return context_tables.sign[i];
}

void
J2kMqDecoder::ResetContexts() noexcept
{
  for (unsigned i = 0; i < J2kContext::COUNT; ++i)
    SetContext(i, 0, 0);
  SetContext(J2kContext::RUN_LENGTH, 3, 0);
  SetContext(J2kContext::ZERO_CODING, 4, 0);
  SetContext(J2kContext::UNIFORM, 46, 0);
}

void
J2kMqDecoder::Init(const uint8_t *data, std::size_t length) noexcept
{
  input.p = data;
  input.end = data + length;
  if (data == nullptr)
    input.p = input.end = nullptr;

  /* a missing byte reads as 0xFF, as past the end */
  r.c = uint64_t(input.p < input.end ? *input.p : 0xffu) << 48;
  r.ct = 0;
  r.Fill();
  r.c <<= 7;
  r.ct -= 7;
  r.a = 0x8000;
}

int
J2kDecodeCodeBlock(J2kCodeBlock &cb, unsigned orientation, int num_bitplanes,
                   int roi_shift, unsigned style, unsigned max_layers) noexcept
try {
  Scratch scratch;
  return DecodeBlock(cb, orientation, num_bitplanes, roi_shift, style,
                     max_layers, scratch);
} catch (const std::bad_alloc &) {
  return -1;
}

int
J2kDecodeCodeBlocks(J2kDecoder &decoder, J2kTile &tile) noexcept
try {
  if (!tile.initialised ||
      tile.components.size() != tile.params.components.size())
    return -1;

  Scratch scratch;
  for (std::size_t c = 0; c < tile.components.size(); ++c) {
    J2kTileComponent &tc = tile.components[c];
    const unsigned style = tile.params.components[c].cblk_style;
    for (J2kResolution &res : tc.resolutions)
      for (J2kBand &band : res.bands) {
        if (!band.has_matrix)
          continue;
        for (J2kPrecinct &prc : band.precincts)
          for (J2kCodeBlock &cb : prc.code_blocks)
            if (DecodeBlock(cb, band.orientation, band.num_bitplanes,
                            band.roi_shift, style,
                            decoder.options.max_layers, scratch) < 0)
              return -1;
      }
  }
  return 0;
} catch (const std::bad_alloc &) {
  return -1;
}
