#include "Reconstruct.hpp"
#include "CodeStream.hpp"
#include "J2kDecoder.hpp"
#include "SampleMatrix.hpp"
#include "TileStructure.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

/* Loops with 64-bit products (the 9/7 steps, dequantisation) also in
   AVX2, chosen once when the program is loaded where the processor has
   it: the baseline instruction set cannot vectorise them. */
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__)
#define J2K_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define J2K_VECTOR_CLONES
#endif

namespace {

/*
 * The 1-D filters work on a line in split order (the low-pass half
 * first, then the high-pass half), held in a buffer of @p lanes
 * interleaved lines: element k of lane l is at x[k × lanes + l].
 * @p odd is the parity of the line's first coordinate; low-pass
 * samples sit on even coordinates.
 */

struct Halves {
  unsigned nl, nh;

  Halves(unsigned n, bool odd) noexcept
    :nl(odd ? n / 2 : (n + 1) / 2), nh(n - nl) {}
};

/**
 * One lifting step on the half @p d (@p nd samples) from the half @p s
 * (@p ns samples): sample i of @p d has the neighbours i + @p off and
 * i + @p off + 1 in @p s.  @p both gets a sample and its two
 * neighbours, @p one a sample and its only neighbour.
 */
template<typename Both, typename One>
[[gnu::always_inline]] inline void
LiftStep(int32_t *__restrict d, unsigned nd, const int32_t *__restrict s,
         unsigned ns, unsigned lanes, int off, Both both, One one) noexcept
{
  const auto edge = [&](unsigned i) {
    const int a = int(i) + off, b = a + 1;
    const int k = a >= 0 ? a : b;
    const bool two = a >= 0 && b < int(ns);
    int32_t *p = d + std::size_t(i) * lanes;
    const int32_t *pa = s + std::size_t(k) * lanes;
    if (two) {
      for (unsigned l = 0; l < lanes; ++l)
        p[l] = both(p[l], pa[l], pa[l + lanes]);
    } else if (k >= 0 && k < int(ns)) {
      for (unsigned l = 0; l < lanes; ++l)
        p[l] = one(p[l], pa[l]);
    }
  };

  /* where both neighbours exist: one flat loop */
  const int lo = std::max(0, -off);
  const int hi = std::min(int(nd), int(ns) - 1 - off);

  for (int i = 0; i < std::min(lo, int(nd)); ++i)
    edge(i);

  if (lo < hi) {
    int32_t *p = d + std::size_t(lo) * lanes;
    const int32_t *pa = s + std::size_t(lo + off) * lanes;
    const int32_t *pb = pa + lanes;
    for (std::size_t j = 0, e = std::size_t(hi - lo) * lanes; j < e; ++j)
      p[j] = both(p[j], pa[j], pb[j]);
  }

  for (int i = std::max(lo, hi); i < int(nd); ++i)
    edge(i);
}

/**
 * @param narrow whether every value is known to stay far enough inside
 * 32 bits that the steps need neither 64-bit sums nor saturation (the
 * results are the same; the loops vectorise)
 */
template<bool narrow>
[[gnu::always_inline]] inline void
Lift53(int32_t *x, unsigned n, unsigned lanes, bool odd) noexcept
{
  if (n == 0)
    return;

  if (n == 1) {
    if (odd)
      for (unsigned l = 0; l < lanes; ++l)
        x[l] >>= 1;
    return;
  }

  const Halves h(n, odd);
  int32_t *const low = x, *const high = x + std::size_t(h.nl) * lanes;

  /* symmetric extension: a missing neighbour counts as the other */
  if constexpr (narrow) {
    LiftStep(low, h.nl, high, h.nh, lanes, int(odd) - 1,
             [](int32_t v, int32_t a, int32_t b) {
               return v - ((a + b + 2) >> 2);
             },
             [](int32_t v, int32_t a) {
               return v - ((2 * a + 2) >> 2);
             });
    LiftStep(high, h.nh, low, h.nl, lanes, -int(odd),
             [](int32_t v, int32_t a, int32_t b) {
               return v + ((a + b) >> 1);
             },
             [](int32_t v, int32_t a) {
               return v + a;
             });
  } else {
    LiftStep(low, h.nl, high, h.nh, lanes, int(odd) - 1,
             [](int32_t v, int32_t a, int32_t b) {
               return J2kSaturate(int64_t(v) - ((int64_t(a) + b + 2) >> 2));
             },
             [](int32_t v, int32_t a) {
               return J2kSaturate(int64_t(v) - ((2 * int64_t(a) + 2) >> 2));
             });
    LiftStep(high, h.nh, low, h.nl, lanes, -int(odd),
             [](int32_t v, int32_t a, int32_t b) {
               return J2kSaturate(int64_t(v) + ((int64_t(a) + b) >> 1));
             },
             [](int32_t v, int32_t a) {
               return J2kSaturate(int64_t(v) + a);
             });
  }
}

/** one 9/7 lifting step: the product in 64 bits, back to Q13 */
template<bool narrow>
[[gnu::always_inline]] inline void
LiftStep97(int32_t *d, unsigned nd, const int32_t *s, unsigned ns,
           unsigned lanes, int off, int64_t k, int64_t edge) noexcept
{
  constexpr int shift = J2k97::FRACTION_BITS;
  if constexpr (narrow)
    LiftStep(d, nd, s, ns, lanes, off,
             [k](int32_t v, int32_t a, int32_t b) {
               return int32_t(v - ((k * (a + b)) >> shift));
             },
             [edge](int32_t v, int32_t a) {
               return int32_t(v - ((edge * a) >> shift));
             });
  else
    LiftStep(d, nd, s, ns, lanes, off,
             [k](int32_t v, int32_t a, int32_t b) {
               return J2kSaturate(int64_t(v) - ((k * (int64_t(a) + b)) >> shift));
             },
             [edge](int32_t v, int32_t a) {
               /* one neighbour: the edge constant */
               return J2kSaturate(int64_t(v) - ((edge * a) >> shift));
             });
}

template<bool narrow>
[[gnu::always_inline]] inline void
Lift97(int32_t *x, unsigned n, unsigned lanes, bool odd) noexcept
{
  if (n < 2)
    /* a single sample stays as it is */
    return;

  using namespace J2k97;

  const Halves h(n, odd);
  int32_t *const low = x, *const high = x + std::size_t(h.nl) * lanes;

  if constexpr (narrow) {
    for (std::size_t i = 0, e = std::size_t(h.nl) * lanes; i < e; ++i)
      low[i] = int32_t((low[i] * SCALE_LOW) >> FRACTION_BITS);
    for (std::size_t i = 0, e = std::size_t(h.nh) * lanes; i < e; ++i)
      high[i] = int32_t((high[i] * SCALE_HIGH) >> FRACTION_BITS);
  } else {
    for (std::size_t i = 0, e = std::size_t(h.nl) * lanes; i < e; ++i)
      low[i] = J2kSaturate((int64_t(low[i]) * SCALE_LOW) >> FRACTION_BITS);
    for (std::size_t i = 0, e = std::size_t(h.nh) * lanes; i < e; ++i)
      high[i] = J2kSaturate((int64_t(high[i]) * SCALE_HIGH) >> FRACTION_BITS);
  }

  const int low_off = int(odd) - 1, high_off = -int(odd);
  LiftStep97<narrow>(low, h.nl, high, h.nh, lanes, low_off, DELTA, DELTA_EDGE);
  LiftStep97<narrow>(high, h.nh, low, h.nl, lanes, high_off, GAMMA, GAMMA_EDGE);
  LiftStep97<narrow>(low, h.nl, high, h.nh, lanes, low_off, BETA, BETA_EDGE);
  LiftStep97<narrow>(high, h.nh, low, h.nl, lanes, high_off, ALPHA, ALPHA_EDGE);
}

/**
 * Up to this magnitude every value that one 1-D synthesis forms stays
 * inside 32 bits, so the steps need neither 64-bit sums nor saturation
 * (the results are the same; the loops vectorise).  5/3: the largest
 * magnitude grows at most 2.5-fold (plus rounding) and a sum of two
 * neighbours is at most 3 times it.  9/7: the scalings and the four
 * steps grow it at most 17-fold.
 */
constexpr int32_t
NarrowLimit(unsigned transformation) noexcept
{
  return transformation == J2kTransformation::REVERSIBLE_5_3
    ? int32_t(1) << 28 : int32_t(1) << 26;
}

J2K_VECTOR_CLONES void
Lift(unsigned transformation, bool narrow, int32_t *x, unsigned n,
     unsigned lanes, bool odd) noexcept
{
  if (transformation != J2kTransformation::REVERSIBLE_5_3) {
    if (narrow)
      Lift97<true>(x, n, lanes, odd);
    else
      Lift97<false>(x, n, lanes, odd);
  } else if (narrow)
    Lift53<true>(x, n, lanes, odd);
  else
    Lift53<false>(x, n, lanes, odd);
}

/** whether every sample of the top left @p width × @p height lies
    in [-@p limit, @p limit), @p limit a power of two */
bool
IsNarrow(const SampleMatrix &m, unsigned width, unsigned height,
         int32_t limit) noexcept
{
  /* unsigned distances from -limit, ORed: below 2 × limit only if each
     is (a loop without compares, which vectorises in the baseline
     instruction set) */
  const uint32_t span = 2 * uint32_t(limit);
  for (unsigned r = 0; r < height; ++r) {
    const int32_t *row = m.GetRow(r);
    uint32_t all = 0;
    for (unsigned k = 0; k < width; ++k)
      all |= uint32_t(row[k]) + uint32_t(limit);
    if (all >= span)
      return false;
  }
  return true;
}

/** the index in split order of natural position @p k */
inline unsigned
SplitIndex(unsigned k, bool odd, unsigned nl) noexcept
{
  const bool is_low = ((k + odd) & 1) == 0;
  return is_low ? k >> 1 : nl + (k >> 1);
}

constexpr unsigned COLUMN_GROUP = 16;

int
Synthesis2D(unsigned transformation, SampleMatrix &m, bool x_odd, bool y_odd,
            unsigned width, unsigned height, std::vector<int32_t> &buffer)
{
  if (width == 0 || height == 0)
    return 0;
  if (width > m.GetNumCols() || height > m.GetNumRows())
    return -1;

  buffer.resize(std::max<std::size_t>(width,
                                      std::size_t(height) * COLUMN_GROUP));
  int32_t *const buf = buffer.data();

  const int32_t limit = NarrowLimit(transformation);
  bool narrow = IsNarrow(m, width, height, limit);

  /* rows */
  const Halves hx(width, x_odd);
  for (unsigned r = 0; r < height; ++r) {
    int32_t *row = m.GetRow(r);
    std::memcpy(buf, row, width * sizeof(*row));
    Lift(transformation, narrow, buf, width, 1, x_odd);
    /* low-pass samples to the even coordinates */
    for (unsigned i = 0; i < hx.nl; ++i)
      row[2 * i + x_odd] = buf[i];
    for (unsigned i = 0; i < hx.nh; ++i)
      row[2 * i + 1 - x_odd] = buf[hx.nl + i];
  }

  /* columns, in groups of adjacent columns */
  narrow = IsNarrow(m, width, height, limit);
  const Halves hy(height, y_odd);
  for (unsigned c0 = 0; c0 < width; c0 += COLUMN_GROUP) {
    const unsigned g = std::min(COLUMN_GROUP, width - c0);
    for (unsigned r = 0; r < height; ++r)
      std::memcpy(buf + std::size_t(r) * g, m.GetRow(r) + c0,
                  g * sizeof(int32_t));
    Lift(transformation, narrow, buf, height, g, y_odd);
    for (unsigned k = 0; k < height; ++k)
      std::memcpy(m.GetRow(k) + c0,
                  buf + std::size_t(SplitIndex(k, y_odd, hy.nl)) * g,
                  g * sizeof(int32_t));
  }

  return 0;
}

int
Synthesize(unsigned transformation, unsigned levels, SampleMatrix &m,
           uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
           std::vector<int32_t> &buffer)
{
  if (levels == 0 || x0 >= x1 || y0 >= y1)
    return 0;

  if (levels > 1 &&
      Synthesize(transformation, levels - 1, m,
                 uint32_t(J2kCeilDivPow2(x0, 1)), uint32_t(J2kCeilDivPow2(y0, 1)),
                 uint32_t(J2kCeilDivPow2(x1, 1)), uint32_t(J2kCeilDivPow2(y1, 1)),
                 buffer) < 0)
    return -1;

  return Synthesis2D(transformation, m, x0 & 1, y0 & 1, x1 - x0, y1 - y0,
                     buffer);
}

/**
 * Whether a magnitude @p m from tier-1 is a whole quantisation index,
 * which needs the half step of dequantisation to reach the middle of its
 * interval; any other magnitude is there already (tier-1 put it in the
 * middle of the wider interval that the missing bit-planes leave open).
 * @p plane0 is the coefficient's own bit-plane 0 in tier-1's count (the
 * ROI shift for ROI coefficients).
 */
inline bool
IsWholeIndex(const J2kCodeBlock &cb, uint64_t m, int plane0) noexcept
{
  if (cb.last_bitplane != plane0)
    return cb.last_bitplane < plane0;

  /* after the significance pass of that plane, only what became
     significant in it has been decoded there: the magnitude 1 */
  return !cb.last_pass_significance || (m >> plane0) == 1;
}

/** ROI and dequantisation of one code block, in place */
void
PrepareCodeBlock(const J2kBand &band, J2kCodeBlock &cb, int s, int g,
                 bool roi, bool dequantise) noexcept
{
  const int sp = std::clamp(s, 0, 62);

  SampleMatrix &w = cb.window;

  if (!roi && dequantise) {
    /* the usual case: the whole-index test settled once for the code
       block */
    using namespace J2kWholeIndices;
    const int whole = cb.last_bitplane != 0
      ? (cb.last_bitplane < 0 ? ALL : NONE)
      : cb.last_pass_significance ? ONLY_ONE : ALL;
    J2kDequantiseBlock(w, band.step_mantissa, band.step_exponent, whole);
    return;
  }

  for (unsigned r = 0; r < w.GetNumRows(); ++r) {
    int32_t *row = w.GetRow(r);
    for (unsigned k = 0; k < w.GetNumCols(); ++k) {
      int32_t v = row[k];
      if (v == 0)
        continue;

      const uint64_t m = uint64_t(std::abs(int64_t(v)));
      /* ROI coefficients start at the shift, background ones at 0 */
      const int plane0 = roi && m >= (uint64_t(1) << sp) ? sp : 0;
      if (roi)
        v = J2kRoiShift(v, s, g, band.num_bitplanes);
      if (dequantise)
        v = J2kDequantise(v, band.step_mantissa, band.step_exponent,
                          IsWholeIndex(cb, m, plane0));
      row[k] = v;
    }
  }
}

/** ROI and dequantisation of one band, in place */
void
PrepareBand(J2kBand &band, int component_roi_shift, bool dequantise) noexcept
{
  const int s = band.roi_shift;
  const int g = component_roi_shift - s;
  const bool roi = g != 0 || s > 0;
  if (!roi && !dequantise)
    return;

  /* the code blocks cover the band */
  for (J2kPrecinct &precinct : band.precincts)
    for (J2kCodeBlock &cb : precinct.code_blocks)
      PrepareCodeBlock(band, cb, s, g, roi, dequantise);
}

} // namespace

void
J2kFinishComponent(SampleMatrix &m, bool irreversible, unsigned p,
                   bool is_signed) noexcept
{
  p = std::min(p, 63u);
  const int64_t shift = is_signed || p == 0 ? 0 : int64_t(1) << (p - 1);

  int64_t lo = INT32_MIN, hi = INT32_MAX;
  if (is_signed) {
    if (p >= 1 && p < 31) {
      lo = -(int64_t(1) << (p - 1));
      hi = (int64_t(1) << (p - 1)) - 1;
    }
  } else if (p < 30) {
    lo = 0;
    hi = (int64_t(1) << p) - 1;
  }

  if (lo >= INT32_MIN && hi <= INT32_MAX &&
      lo - shift >= INT32_MIN && hi - shift <= INT32_MAX) {
    /* clamp(v + shift, lo, hi) as clamp(v, lo - shift, hi - shift) +
       shift: the same values in 32 bits, in loops that vectorise */
    const int32_t lo32 = int32_t(lo - shift), hi32 = int32_t(hi - shift);
    const int32_t shift32 = int32_t(shift);
    for (unsigned r = 0; r < m.GetNumRows(); ++r) {
      int32_t *row = m.GetRow(r);
      const unsigned n = m.GetNumCols();
      if (irreversible)
        for (unsigned k = 0; k < n; ++k) {
          /* J2kRoundQ13() as floor((v + 4095 + negative) / 8192), split
             so that no sum leaves 32 bits */
          const int32_t v = row[k];
          const int32_t rounded = (v >> 13) +
            (((v & 8191) + 4095 + int32_t(uint32_t(v) >> 31)) >> 13);
          row[k] = std::clamp(rounded, lo32, hi32) + shift32;
        }
      else
        for (unsigned k = 0; k < n; ++k)
          row[k] = std::clamp(row[k], lo32, hi32) + shift32;
    }
    return;
  }

  for (unsigned r = 0; r < m.GetNumRows(); ++r) {
    int32_t *row = m.GetRow(r);
    for (unsigned k = 0; k < m.GetNumCols(); ++k) {
      int64_t v = irreversible ? J2kRoundQ13(row[k]) : row[k];
      v = std::clamp(v + shift, lo, hi);
      row[k] = J2kSaturate(v);
    }
  }
}

int32_t
J2kRoiShift(int32_t v, int s, int g, int num_bitplanes) noexcept
{
  const bool negative = v < 0;
  uint64_t m = negative ? uint64_t(-int64_t(v)) : uint64_t(v);
  const int sp = std::clamp(s, 0, 63);

  if (m >= (uint64_t(1) << sp)) {
    /* a region-of-interest coefficient */
    m >>= sp;
  } else {
    /* background: scaled back up, bits from Mb on cleared */
    if (g >= 64)
      m = 0;
    else if (g >= 0)
      m <<= g;
    else
      m >>= std::min(-g, 63);

    if (num_bitplanes <= 0)
      m = 0;
    else if (num_bitplanes < 64)
      m &= (uint64_t(1) << num_bitplanes) - 1;
  }

  const int64_t magnitude = int64_t(std::min<uint64_t>(m, INT32_MAX));
  return int32_t(negative ? -magnitude : magnitude);
}

int32_t
J2kDequantise(int32_t v, int64_t mantissa, int exponent, bool half) noexcept
{
  const int64_t q = int64_t(v) * J2kQ13::ONE;
  if ((mantissa == J2kQ13::ONE && exponent == 0) || v == 0)
    return J2kSaturate(q);

  /* half a step further out, then scaled: the product of a 45-bit value
     and a step of up to 55 bits needs more than 64 */
  const int64_t t = !half ? q : v > 0 ? q + J2kQ13::HALF : q - J2kQ13::HALF;
  const int shift = 13 - exponent;
  if (shift >= 0 && mantissa >= 0 && mantissa < (int64_t(1) << 18)) {
    /* |t| is below 2^45: the product fits in 64 bits (the usual case, a
       mantissa 1 + μ / 2^11 in Q13), and a shift beyond 63 gives what
       63 gives */
    return J2kSaturate((t * mantissa) >> std::min(shift, 63));
  }

  __int128 product = __int128(t) * mantissa;
  if (shift >= 0) {
    product >>= std::min(shift, 127);
  } else {
    /* scaled up: anything at 2^31 or beyond saturates anyway */
    if (product >= (__int128(1) << 31) || product <= -(__int128(1) << 31))
      return product > 0 ? INT32_MAX : INT32_MIN;
    product <<= std::min(-shift, 40);
  }

  return product > INT32_MAX ? INT32_MAX
    : product < INT32_MIN ? INT32_MIN
    : int32_t(product);
}

/** J2kSaturate((v × @p step + @p up or @p down) >> @p shift) over @p m,
    the shift only if @p shifted (a loop without it vectorises better) */
template<bool shifted>
[[gnu::always_inline]] static inline void
DequantiseRows(SampleMatrix &m, int32_t step, int64_t up, int64_t down,
               int shift, int whole) noexcept
{
  using namespace J2kWholeIndices;
  const auto finish = [shift](int64_t x) {
    return J2kSaturate(shifted ? x >> shift : x);
  };
  const unsigned n = m.GetNumCols();
  for (unsigned r = 0; r < m.GetNumRows(); ++r) {
    int32_t *row = m.GetRow(r);
    if (whole == NONE)
      for (unsigned k = 0; k < n; ++k)
        row[k] = finish(int64_t(row[k]) * step);
    else if (whole == ALL)
      for (unsigned k = 0; k < n; ++k) {
        const int32_t v = row[k];
        row[k] = finish(int64_t(v) * step + (v > 0 ? up : v < 0 ? down : 0));
      }
    else
      for (unsigned k = 0; k < n; ++k) {
        const int32_t v = row[k];
        row[k] = finish(int64_t(v) * step +
                        (v == 1 ? up : v == -1 ? down : 0));
      }
  }
}

/**
 * Steps of a mantissa below 2^18 and an exponent of at most 13 (other
 * than exactly 1.0): ((v × 2^13 ± half) × mantissa) >> (13 - exponent)
 * is, with an exponent of 0 or more, v × (mantissa << exponent) plus,
 * for a whole index, half a step rounded down; below 0 it is (v × 2
 * mantissa ± mantissa) >> (1 - exponent).  Products of two 32-bit
 * factors, which vectorise.
 */
J2K_VECTOR_CLONES void
J2kDequantiseBlock(SampleMatrix &m, int64_t mantissa, int exponent,
                   int whole) noexcept
{
  using namespace J2kWholeIndices;
  const unsigned n = m.GetNumCols();
  if (exponent > 13 || mantissa < 0 || mantissa >= (int64_t(1) << 18) ||
      (mantissa == J2kQ13::ONE && exponent == 0)) {
    for (unsigned r = 0; r < m.GetNumRows(); ++r) {
      int32_t *row = m.GetRow(r);
      for (unsigned k = 0; k < n; ++k) {
        const int32_t v = row[k];
        const bool half = whole == ALL ||
          (whole == ONLY_ONE && (v == 1 || v == -1));
        row[k] = J2kDequantise(v, mantissa, exponent, half);
      }
    }
    return;
  }

  /* v × step + (up or down), >> shift for steps below 1 */
  const bool small = exponent < 0;
  const int shift = small ? std::min(1 - exponent, 63) : 0;
  const int32_t step = int32_t(small ? 2 * mantissa : mantissa << exponent);
  const int64_t up = small ? mantissa : (mantissa << 12) >> (13 - exponent);
  const int64_t down = small ? -mantissa : -(mantissa << 12) >> (13 - exponent);
  if (small)
    DequantiseRows<true>(m, step, up, down, shift, whole);
  else
    DequantiseRows<false>(m, step, up, down, 0, whole);
}

int
J2kSynthesis2D(unsigned transformation, SampleMatrix &m, bool x_odd,
               bool y_odd, unsigned width, unsigned height) noexcept
try {
  std::vector<int32_t> buffer;
  return Synthesis2D(transformation, m, x_odd, y_odd, width, height, buffer);
} catch (const std::bad_alloc &) {
  return -1;
}

int
J2kSynthesize(unsigned transformation, unsigned levels, SampleMatrix &m,
              uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) noexcept
try {
  std::vector<int32_t> buffer;
  return Synthesize(transformation, levels, m, x0, y0, x1, y1, buffer);
} catch (const std::bad_alloc &) {
  return -1;
}

int
J2kReconstructTile(J2kDecoder &decoder, J2kTile &tile) noexcept
try {
  const auto &infos = decoder.code_stream.components;
  if (!tile.initialised || tile.components.size() != infos.size() ||
      tile.params.components.size() != infos.size())
    return -1;

  std::vector<int32_t> buffer;
  for (std::size_t c = 0; c < tile.components.size(); ++c) {
    J2kTileComponent &tc = tile.components[c];
    const bool irreversible =
      tc.transformation != J2kTransformation::REVERSIBLE_5_3;
    const int roi_shift = int(tile.params.components[c].roi_shift);

    for (J2kResolution &res : tc.resolutions)
      for (J2kBand &band : res.bands)
        if (band.has_matrix)
          PrepareBand(band, roi_shift, irreversible);

    if (tc.num_resolutions == 0 ||
        Synthesize(tc.transformation, tc.num_resolutions - 1, tc.samples,
                   tc.x0, tc.y0, tc.x1, tc.y1, buffer) < 0)
      return -1;

    J2kFinishComponent(tc.samples, irreversible, infos[c].precision,
                       infos[c].is_signed);
  }

  return 0;
} catch (const std::bad_alloc &) {
  return -1;
}
