#include "Tier1.hpp"
#include "BitReader.hpp"
#include "Decoder.hpp"
#include "Stream.hpp"
#include "TileStructure.hpp"

#include <algorithm>
#include <new>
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
      t.s[2 * i + mps] = {row.qe, uint8_t(mps),
                          uint8_t(2 * row.nmps + mps),
                          uint8_t(2 * row.nlps + lps_mps)};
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

/** One code block being decoded: flag matrix and magnitudes. */
struct Block {
  unsigned width, height;

  /** row stride of the flag matrix (width + 2) */
  unsigned fstride;

  /** (height + 2) × (width + 2), with a border of zero words */
  uint32_t *flags;

  /** width × height magnitudes */
  int32_t *magnitudes;

  const uint8_t *zero_coding;

  bool causal;

  /** the neighbour mask for row @p y */
  uint32_t Mask(unsigned y) const noexcept {
    return causal && (y & 3) == 3 ? CAUSAL_MASK : ~uint32_t(0);
  }

  uint32_t *Flags(unsigned x, unsigned y) const noexcept {
    return flags + std::size_t(y + 1) * fstride + x + 1;
  }
};

/** Marks a coefficient significant and tells its eight neighbours. */
[[gnu::always_inline]] inline void
SetSignificant(uint32_t *f, std::size_t stride, unsigned negative) noexcept
{
  f[0] |= SIG | (negative ? NEG : 0);

  uint32_t *north = f - stride;
  north[-1] |= SIG_SE;
  north[0] |= SIG_S | (negative ? NEG_S : 0);
  north[1] |= SIG_SW;

  f[-1] |= SIG_E | (negative ? NEG_E : 0);
  f[1] |= SIG_W | (negative ? NEG_W : 0);

  uint32_t *south = f + stride;
  south[-1] |= SIG_NE;
  south[0] |= SIG_N | (negative ? NEG_N : 0);
  south[1] |= SIG_NW;
}

/** A source of decisions: the MQ decoder, or raw bits. */
struct MqSource {
  J2kMqDecoder &mq;

  unsigned Significance(unsigned context) noexcept {
    return mq.Decode(context);
  }

  unsigned Sign(uint32_t neighbours) noexcept {
    const unsigned i = (neighbours >> 4) & 0xff;
    return mq.Decode(context_tables.sign[i]) ^ context_tables.sign_xor[i];
  }

  unsigned Refinement(uint32_t flags) noexcept {
    return mq.Decode(J2kRefinementContext(flags));
  }

  bool Failed() const noexcept {
    return false;
  }
};

struct RawSource {
  J2kBitReader &br;
  bool failed = false;

  unsigned Bit() noexcept {
    const int bit = br.ReadBit();
    if (bit < 0) {
      failed = true;
      return 0;
    }
    return unsigned(bit);
  }

  unsigned Significance(unsigned) noexcept {
    return Bit();
  }

  unsigned Sign(uint32_t) noexcept {
    return Bit();
  }

  unsigned Refinement(uint32_t) noexcept {
    return Bit();
  }

  bool Failed() const noexcept {
    return failed;
  }
};

template<typename Source>
void
SignificancePass(Block &blk, int b, Source &src) noexcept
{
  const int32_t value = int32_t((1u << b) | ((1u << b) >> 1));
  const std::size_t stride = blk.fstride;

  for (unsigned y0 = 0; y0 < blk.height; y0 += 4) {
    const unsigned y1 = std::min(y0 + 4, blk.height);
    for (unsigned x = 0; x < blk.width; ++x) {
      uint32_t *f = blk.Flags(x, y0);
      if (y1 - y0 == 4 &&
          (f[0] | f[stride] | f[2 * stride] | f[3 * stride]) == 0)
        /* nothing significant in or around this column */
        continue;

      for (unsigned y = y0; y < y1; ++y, f += stride) {
        const uint32_t fl = *f;
        if (fl & SIG)
          continue;

        const uint32_t nb = fl & blk.Mask(y);
        if ((nb & 0xff) == 0)
          continue;

        *f = fl | VISITED;
        if (src.Significance(blk.zero_coding[nb & 0xff])) {
          const unsigned negative = src.Sign(nb);
          blk.magnitudes[std::size_t(y) * blk.width + x] = value;
          SetSignificant(f, stride, negative);
        }
      }
    }
  }
}

template<typename Source>
void
RefinementPass(Block &blk, int b, Source &src) noexcept
{
  const int32_t half = int32_t((1u << b) >> 1);
  const int32_t down = half != 0 ? half : 1;
  const std::size_t stride = blk.fstride;

  for (unsigned y0 = 0; y0 < blk.height; y0 += 4) {
    const unsigned y1 = std::min(y0 + 4, blk.height);
    for (unsigned x = 0; x < blk.width; ++x) {
      uint32_t *f = blk.Flags(x, y0);
      if (y1 - y0 == 4 &&
          ((f[0] | f[stride] | f[2 * stride] | f[3 * stride]) & SIG) == 0)
        continue;

      for (unsigned y = y0; y < y1; ++y, f += stride) {
        const uint32_t fl = *f;
        if ((fl & (SIG | VISITED)) != SIG)
          continue;

        int32_t &m = blk.magnitudes[std::size_t(y) * blk.width + x];
        if (src.Refinement(fl & blk.Mask(y)))
          m += half;
        else
          m -= down;
        *f = fl | REFINED;
      }
    }
  }
}

void
CleanupPass(Block &blk, int b, J2kMqDecoder &mq, bool segmentation) noexcept
{
  const int32_t value = int32_t((1u << b) | ((1u << b) >> 1));
  const std::size_t stride = blk.fstride;
  MqSource src{mq};

  for (unsigned y0 = 0; y0 < blk.height; y0 += 4) {
    const unsigned y1 = std::min(y0 + 4, blk.height);
    for (unsigned x = 0; x < blk.width; ++x) {
      uint32_t *f = blk.Flags(x, y0);
      unsigned y = y0;

      if (y1 - y0 == 4) {
        /* a whole column of four with nothing around: run-length mode */
        constexpr uint32_t busy = SIG | VISITED | 0xff;
        if ((f[0] & busy) == 0 && (f[stride] & busy) == 0 &&
            (f[2 * stride] & busy) == 0 &&
            (f[3 * stride] & busy & blk.Mask(y0 + 3)) == 0) {
          if (!mq.Decode(J2kContext::RUN_LENGTH))
            continue;

          unsigned r = mq.Decode(J2kContext::UNIFORM) << 1;
          r |= mq.Decode(J2kContext::UNIFORM);
          y += r;
          f += r * stride;

          const unsigned negative = src.Sign(*f & blk.Mask(y));
          blk.magnitudes[std::size_t(y) * blk.width + x] = value;
          SetSignificant(f, stride, negative);
          ++y;
          f += stride;
        }
      }

      for (; y < y1; ++y, f += stride) {
        const uint32_t fl = *f;
        if (fl & VISITED) {
          *f = fl & ~VISITED;
          continue;
        }
        if (fl & SIG)
          continue;

        const uint32_t nb = fl & blk.Mask(y);
        if (mq.Decode(blk.zero_coding[nb & 0xff])) {
          const unsigned negative = src.Sign(nb);
          blk.magnitudes[std::size_t(y) * blk.width + x] = value;
          SetSignificant(f, stride, negative);
        }
      }
    }
  }

  if (segmentation)
    /* four decisions whose value is not checked */
    for (unsigned i = 0; i < 4; ++i)
      mq.Decode(J2kContext::UNIFORM);
}

struct Scratch {
  std::vector<uint32_t> flags;
  std::vector<int32_t> magnitudes;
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
  scratch.flags.assign(fstride * (std::size_t(height) + 2), 0);
  scratch.magnitudes.assign(std::size_t(width) * height, 0);

  Block blk{width, height, unsigned(fstride), scratch.flags.data(),
            scratch.magnitudes.data(),
            context_tables.zero_coding[orientation & 3],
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
      switch (p % 3) {
      case 0:
        if (raw) {
          /* a raw segment never holds a cleanup pass */
          stop = true;
          break;
        }
        CleanupPass(blk, plane, mq, segmentation);
        break;

      case 1:
        if (raw) {
          RawSource src{br};
          SignificancePass(blk, plane, src);
          if (src.Failed())
            result = -1;
        } else {
          MqSource src{mq};
          SignificancePass(blk, plane, src);
        }
        break;

      case 2:
        if (raw) {
          RawSource src{br};
          RefinementPass(blk, plane, src);
          if (src.Failed())
            result = -1;
        } else {
          MqSource src{mq};
          RefinementPass(blk, plane, src);
        }
        break;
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

  /* sign and magnitude into the code block's window */
  const uint32_t *f = blk.flags + fstride + 1;
  const int32_t *m = blk.magnitudes;
  for (unsigned y = 0; y < height; ++y, f += fstride, m += width) {
    int32_t *row = cb.window.GetRow(y);
    for (unsigned x = 0; x < width; ++x)
      row[x] = f[x] & NEG ? -m[x] : m[x];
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
  std::fill_n(contexts, J2kContext::COUNT, uint8_t(0));
  SetContext(J2kContext::RUN_LENGTH, 3, 0);
  SetContext(J2kContext::ZERO_CODING, 4, 0);
  SetContext(J2kContext::UNIFORM, 46, 0);
}

void
J2kMqDecoder::Init(const uint8_t *data, std::size_t length) noexcept
{
  p = data;
  end = data + length;
  if (data == nullptr)
    p = end = nullptr;

  /* a missing byte reads as 0xFF, as past the end */
  c = (p < end ? uint32_t(*p) : 0xffu) << 16;
  ct = 0;
  ByteIn();
  c <<= 7;
  ct -= 7;
  a = 0x8000;
}

void
J2kMqDecoder::ByteIn() noexcept
{
  if (end - p > 1) {
    const unsigned b = p[0], b1 = p[1];
    ++p;
    if (b == 0xff) {
      if (b1 > 0x8f) {
        /* a marker code: ones instead, but the byte is consumed */
        c += 0xff00;
        ct = 8;
      } else {
        c += b1 << 9;
        ct = 7;
      }
    } else {
      c += b1 << 8;
      ct = 8;
    }
  } else {
    /* the data is used up: ones from now on */
    p = end;
    c += 0xff00;
    ct = 8;
  }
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
