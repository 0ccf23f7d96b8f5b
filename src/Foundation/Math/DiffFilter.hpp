#pragma once

#include <array>

/**
 * Seven-sample difference filter estimating the slope of a series per
 * sample.
 */
class DiffFilter {
  /** x[0] newest, x[6] oldest */
  std::array<double, 7> x;

public:
  /** A straight line ending at @p x0 with @p slope per sample. */
  constexpr DiffFilter(double x0 = 0, double slope = 0) noexcept : x{} {
    Reset(x0, slope);
  }

  constexpr void Reset(double x0, double slope) noexcept {
    for (unsigned k = 0; k < x.size(); ++k)
      x[k] = x0 - k * slope;
  }

  /** Adds @p x0 as the newest sample and returns the slope estimate. */
  constexpr double Update(double x0) noexcept {
    for (unsigned k = x.size() - 1; k > 0; --k)
      x[k] = x[k - 1];
    x[0] = x0;
    return 0.636619772365513 * ((x[6] - x[0]) / 16 + (x[2] - x[4]));
  }
};
