#pragma once

#include <array>

/** Coefficients of the quadratic polar s(V) = a·V² + b·V + c (V in m/s, sink s in m/s, positive down). */
struct PolarCoefficients {
  double a, b, c;

  /** The only shape the polar can use: a parabola open upwards with its minimum at a positive speed. */
  constexpr bool IsValid() const noexcept { return a > 0 && b < 0 && c > 0; }
};

/** One measured point of a polar: speed (m/s) and vertical speed (m/s, negative in sink). */
struct PolarPoint {
  double v, w;
};

/** Three points of a polar. */
using PolarShape = std::array<PolarPoint, 3>;

/**
 * Coefficients of the quadratic through the sink rates of three points.  A caller applies the
 * result only when PolarCoefficients::IsValid() holds.
 */
PolarCoefficients PolarFromThreePoints(const PolarPoint &p1, const PolarPoint &p2,
                                       const PolarPoint &p3) noexcept;

inline PolarCoefficients
PolarFromThreePoints(const PolarShape &shape) noexcept
{
  return PolarFromThreePoints(shape[0], shape[1], shape[2]);
}

/** Sets each point's vertical speed from the coefficients at the point's own speed. */
void PolarPointsFromCoefficients(PolarShape &shape, const PolarCoefficients &coefficients) noexcept;
