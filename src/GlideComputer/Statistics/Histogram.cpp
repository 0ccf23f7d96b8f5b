#include "Histogram.hpp"

#include <algorithm>
#include <cmath>

void
Histogram::Reset(double _a, double b) noexcept
{
  a = _a;
  range = b - _a;
  Clear();
}

void
Histogram::Clear() noexcept
{
  bins.fill(0);
  n = 0;
  x_min = x_max = 0;
  y_max = 0;
}

void
Histogram::Add(double x) noexcept
{
  constexpr unsigned top = NUM_SLOTS - 1;
  const double c_real = std::round((x - a) * top / range);

  auto increment = [&](unsigned k, double w) {
    bins[k] += w;
    y_max = std::max(y_max, bins[k]);
  };

  if (x <= a || c_real <= 0) {
    increment(0, 0.85);
    increment(1, 0.15);
  } else {
    const unsigned c = c_real >= top ? top + 1 : unsigned(c_real);
    const unsigned c1 = std::min(c, top);
    increment(c1 - 1, 0.15);
    if (c < top) {
      increment(c, 0.7);
      increment(c + 1, 0.15);
    } else
      increment(top, 0.85);
  }

  if (n == 0)
    x_min = x_max = x;
  else {
    x_min = std::min(x_min, x);
    x_max = std::max(x_max, x);
  }
  ++n;
}

double
Histogram::Quantile(double q) const noexcept
{
  const double target = q * n;
  double s = 0;
  for (unsigned k = 0; k + 1 < NUM_SLOTS; ++k) {
    const double w = bins[k];
    if (w > target - s) {
      const double f = (target - s) / w;
      return f * GetX(k + 1) + (1 - f) * GetX(k) - range / (NUM_SLOTS - 1) / 2;
    }
    s += w;
  }
  return a + range / 2;
}
