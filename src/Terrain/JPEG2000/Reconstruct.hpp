#pragma once

#include <cstdint>

class SampleMatrix;
struct J2kDecoder;
struct J2kTile;

/*
 * Reconstruction of a decoded tile: region-of-interest shift,
 * dequantisation, the inverse wavelet transforms (5/3 in integers, 9/7
 * in fixed point with 13 fraction bits), rounding, level shift and
 * clipping (ISO/IEC 15444-1 Annexes E, F and H).
 *
 * Damaged input can drive the values beyond 32 bits: every step forms
 * its values in 64 bits and saturates them to the 32-bit range, which
 * leaves the results of valid streams unchanged.
 */

/** Q13: the fixed point of 9/7 coefficients and samples */
namespace J2kQ13 {
constexpr int64_t ONE = 8192, HALF = 4096;
} // namespace J2kQ13

/**
 * 9/7 lifting constants (ISO/IEC 15444-1 Table F.4) with 24 fraction
 * bits, and their one-neighbour forms (twice the value).  Samples stay
 * in Q13; with constants in Q13 the truncated digits alone gave the
 * synthesis a DC gain of about 1 + 5e-5 per level, which six levels
 * turn into a bias of about +0.3 on 500 m of terrain.
 */
namespace J2k97 {
constexpr int FRACTION_BITS = 24;
constexpr int64_t SCALE_LOW = 20638897;   // K
constexpr int64_t SCALE_HIGH = 27276165;  // 2 / K
constexpr int64_t DELTA = 7440810, DELTA_EDGE = 14881621;
constexpr int64_t GAMMA = 14812790, GAMMA_EDGE = 29625580;
constexpr int64_t BETA = -888859, BETA_EDGE = -1777718;
constexpr int64_t ALPHA = -26610918, ALPHA_EDGE = -53221837;
} // namespace J2k97

constexpr int32_t
J2kSaturate(int64_t v) noexcept
{
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

/**
 * ROI de-shifting of one coefficient (maximum shift method).
 *
 * @param s the band's ROI shift
 * @param g the component's ROI shift minus @p s
 * @param num_bitplanes Mb of the band
 */
int32_t
J2kRoiShift(int32_t v, int s, int g, int num_bitplanes) noexcept;

/**
 * Dequantisation of one 9/7 coefficient into Q13: the absolute step
 * size is @p mantissa (in Q13) times 2 ^ @p exponent.  Step sizes below
 * 1 would lose their low digits in plain Q13 (60.34 becomes 60, a gain
 * error of half a percent).
 *
 * @param half whether the magnitude grows by half a step first (the
 * middle of the quantisation interval; not for magnitudes that tier-1
 * already left in the middle of a wider one)
 */
int32_t
J2kDequantise(int32_t v, int64_t mantissa, int exponent,
              bool half = true) noexcept;

/** Which magnitudes of a code block get the half step of
    J2kDequantise(). */
namespace J2kWholeIndices {
constexpr int NONE = 0, ALL = 1, ONLY_ONE = 2;
} // namespace J2kWholeIndices

/**
 * J2kDequantise() over every sample of @p m in place, @p whole
 * (J2kWholeIndices) telling which magnitudes get the half step.
 */
void
J2kDequantiseBlock(SampleMatrix &m, int64_t mantissa, int exponent,
                   int whole) noexcept;

/**
 * Dequantisation of one 9/7 coefficient into Q13.
 *
 * @param step the absolute step size in Q13
 */
inline int32_t
J2kDequantise(int32_t v, int64_t step) noexcept
{
  return J2kDequantise(v, step, 0);
}

/** Q13 to the nearest integer, an exact half going toward zero. */
constexpr int32_t
J2kRoundQ13(int32_t v) noexcept
{
  return int32_t(v >= 0
                 ? (int64_t(v) - J2kQ13::HALF + J2kQ13::ONE - 1) >> 13
                 : (int64_t(v) + J2kQ13::HALF) >> 13);
}

/**
 * One 2-D synthesis step over the top left @p width × @p height samples
 * of @p m: rows, then columns; low-pass halves first in both directions.
 *
 * @param transformation J2kTransformation
 * @param x_odd, y_odd the parities of the rectangle's origin
 * @return 0, or -1 when memory runs out
 */
int
J2kSynthesis2D(unsigned transformation, SampleMatrix &m, bool x_odd,
               bool y_odd, unsigned width, unsigned height) noexcept;

/**
 * The multi-level inverse transform of a tile component over the
 * rectangle (x0, y0)-(x1, y1) of its sample grid.
 *
 * @return 0 or -1
 */
int
J2kSynthesize(unsigned transformation, unsigned levels, SampleMatrix &m,
              uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) noexcept;

/**
 * The last steps for one tile component: rounding from Q13 (9/7 only),
 * level shift of unsigned components and clipping to the precision
 * (below 30 bits unsigned, below 31 bits signed).
 */
void
J2kFinishComponent(SampleMatrix &m, bool irreversible, unsigned precision,
                   bool is_signed) noexcept;

/**
 * Turns the coefficients of a tile (after tier-1) into samples, in
 * place in its tile-component matrices.
 *
 * @return 0 or -1
 */
int
J2kReconstructTile(J2kDecoder &decoder, J2kTile &tile) noexcept;
