#include "Foundation/Math/LowPassFilter.hpp"

#include <cmath>

bool
LowPassFilter::Design(double cutoff_wavelength, bool bessel) noexcept
{
  double f, c, d;
  if (bessel) {
    f = 0.7344008870614412 / cutoff_wavelength;
    c = 3;
    d = 3;
  } else {
    f = 1.5537739740300371 / cutoff_wavelength;
    c = 1;
    d = 2;
  }

  /* the negated test also rejects NaN */
  if (!(f > 0 && f < 0.125))
    return false;

  const double w = std::tan(3.141592653589793 * f);
  const double k = c * w * w;
  const double K = k / (1 + d * w + k);

  a0 = K;
  a1 = 2 * K;
  a2 = K;
  b1 = 2 * K * (1 / k - 1);
  b2 = 1 - (a0 + a1 + a2) - b1;

  x1 = x2 = y1 = y2 = 0;
  return true;
}
