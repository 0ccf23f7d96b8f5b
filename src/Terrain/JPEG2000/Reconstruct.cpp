#include "Reconstruct.hpp"
#include "CodeStream.hpp"
#include "Decoder.hpp"
#include "SampleMatrix.hpp"
#include "TileStructure.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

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

/** the high-pass neighbours of low-pass sample @p i (-1: none) */
inline void
LowNeighbours(unsigned i, bool odd, unsigned nh, int &left, int &right) noexcept
{
  left = int(i) - 1 + odd;
  right = int(i) + odd;
  if (right >= int(nh))
    right = -1;
}

/** the low-pass neighbours of high-pass sample @p i (-1: none) */
inline void
HighNeighbours(unsigned i, bool odd, unsigned nl, int &left, int &right) noexcept
{
  left = int(i) - odd;
  right = int(i) + 1 - odd;
  if (right >= int(nl))
    right = -1;
}

void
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

  for (unsigned i = 0; i < h.nl; ++i) {
    int a, b;
    LowNeighbours(i, odd, h.nh, a, b);
    /* symmetric extension: a missing neighbour counts as the other */
    if (a < 0)
      a = b;
    if (b < 0)
      b = a;
    const int32_t *pa = high + std::size_t(a) * lanes;
    const int32_t *pb = high + std::size_t(b) * lanes;
    int32_t *d = low + std::size_t(i) * lanes;
    for (unsigned l = 0; l < lanes; ++l)
      d[l] = J2kSaturate(int64_t(d[l]) - ((int64_t(pa[l]) + pb[l] + 2) >> 2));
  }

  for (unsigned i = 0; i < h.nh; ++i) {
    int a, b;
    HighNeighbours(i, odd, h.nl, a, b);
    if (a < 0)
      a = b;
    if (b < 0)
      b = a;
    const int32_t *pa = low + std::size_t(a) * lanes;
    const int32_t *pb = low + std::size_t(b) * lanes;
    int32_t *d = high + std::size_t(i) * lanes;
    for (unsigned l = 0; l < lanes; ++l)
      d[l] = J2kSaturate(int64_t(d[l]) + ((int64_t(pa[l]) + pb[l]) >> 1));
  }
}

/** one 9/7 lifting step on the half @p d from the half @p s */
void
LiftStep97(int32_t *d, unsigned nd, const int32_t *s, unsigned lanes,
           bool is_low, bool odd, unsigned ns, int64_t k, int64_t edge) noexcept
{
  for (unsigned i = 0; i < nd; ++i) {
    int a, b;
    if (is_low)
      LowNeighbours(i, odd, ns, a, b);
    else
      HighNeighbours(i, odd, ns, a, b);

    int32_t *p = d + std::size_t(i) * lanes;
    if (a >= 0 && b >= 0) {
      const int32_t *pa = s + std::size_t(a) * lanes;
      const int32_t *pb = s + std::size_t(b) * lanes;
      for (unsigned l = 0; l < lanes; ++l)
        p[l] = J2kSaturate(int64_t(p[l]) -
                           ((k * (int64_t(pa[l]) + pb[l])) >> 13));
    } else {
      /* one neighbour: the edge constant */
      const int32_t *pa = s + std::size_t(a >= 0 ? a : b) * lanes;
      for (unsigned l = 0; l < lanes; ++l)
        p[l] = J2kSaturate(int64_t(p[l]) - ((edge * pa[l]) >> 13));
    }
  }
}

void
Lift97(int32_t *x, unsigned n, unsigned lanes, bool odd) noexcept
{
  if (n < 2)
    /* a single sample stays as it is */
    return;

  using namespace J2kQ13;

  const Halves h(n, odd);
  int32_t *const low = x, *const high = x + std::size_t(h.nl) * lanes;

  for (std::size_t i = 0, e = std::size_t(h.nl) * lanes; i < e; ++i)
    low[i] = J2kSaturate((int64_t(low[i]) * SCALE_LOW) >> 13);
  for (std::size_t i = 0, e = std::size_t(h.nh) * lanes; i < e; ++i)
    high[i] = J2kSaturate((int64_t(high[i]) * SCALE_HIGH) >> 13);

  LiftStep97(low, h.nl, high, lanes, true, odd, h.nh, DELTA, DELTA_EDGE);
  LiftStep97(high, h.nh, low, lanes, false, odd, h.nl, GAMMA, GAMMA_EDGE);
  LiftStep97(low, h.nl, high, lanes, true, odd, h.nh, BETA, BETA_EDGE);
  LiftStep97(high, h.nh, low, lanes, false, odd, h.nl, ALPHA, ALPHA_EDGE);
}

void
Lift(unsigned transformation, int32_t *x, unsigned n, unsigned lanes,
     bool odd) noexcept
{
  if (transformation == J2kTransformation::REVERSIBLE_5_3)
    Lift53(x, n, lanes, odd);
  else
    Lift97(x, n, lanes, odd);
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

  /* rows */
  const Halves hx(width, x_odd);
  for (unsigned r = 0; r < height; ++r) {
    int32_t *row = m.GetRow(r);
    std::memcpy(buf, row, width * sizeof(*row));
    Lift(transformation, buf, width, 1, x_odd);
    for (unsigned k = 0; k < width; ++k)
      row[k] = buf[SplitIndex(k, x_odd, hx.nl)];
  }

  /* columns, in groups of adjacent columns */
  const Halves hy(height, y_odd);
  for (unsigned c0 = 0; c0 < width; c0 += COLUMN_GROUP) {
    const unsigned g = std::min(COLUMN_GROUP, width - c0);
    for (unsigned r = 0; r < height; ++r)
      std::memcpy(buf + std::size_t(r) * g, m.GetRow(r) + c0,
                  g * sizeof(int32_t));
    Lift(transformation, buf, height, g, y_odd);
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

/** ROI and dequantisation of one band, in place */
void
PrepareBand(J2kBand &band, int component_roi_shift, bool dequantise) noexcept
{
  const int s = band.roi_shift;
  const int g = component_roi_shift - s;
  const bool roi = g != 0 || s > 0;
  if (!roi && !dequantise)
    return;

  SampleMatrix &w = band.window;
  for (unsigned r = 0; r < w.GetNumRows(); ++r) {
    int32_t *row = w.GetRow(r);
    for (unsigned k = 0; k < w.GetNumCols(); ++k) {
      int32_t v = row[k];
      if (roi)
        v = J2kRoiShift(v, s, g, band.num_bitplanes);
      if (dequantise)
        v = J2kDequantise(v, band.absolute_step_size);
      row[k] = v;
    }
  }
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
J2kDequantise(int32_t v, int64_t step) noexcept
{
  const int64_t q = int64_t(v) * J2kQ13::ONE;
  if (step == J2kQ13::ONE || v == 0)
    return J2kSaturate(q);

  /* half a step further out, then scaled */
  const int64_t t = v > 0 ? q + J2kQ13::HALF : q - J2kQ13::HALF;
  int64_t product;
  if (__builtin_mul_overflow(t, step, &product))
    return (t > 0) == (step > 0) ? INT32_MAX : INT32_MIN;
  return J2kSaturate(product >> 13);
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
