#pragma once

#include <cmath>

/*
 * Sine and rounding for tables built at compile time.  GCC evaluates
 * std::sin and std::round in constant expressions; clang (used for the
 * fuzzing build) does not, so there they are computed here in long
 * double: the same doubles but for a rare last-place difference.
 */
namespace ConstexprMath {

#if defined(__clang__)

namespace Detail {

/* π/2 split in two: the high part is the nearest double, so that
   n × kHalfPiHigh is exact in long double for the small n of tables */
inline constexpr long double kHalfPiHigh = 1.5707963267948966;
inline constexpr long double kHalfPiLow = 6.12323399573676588613032966137501e-17L;

constexpr long double
RoundLong(long double x) noexcept
{
  return x >= 0 ? static_cast<long double>(static_cast<long long>(x + 0.5L))
                : -static_cast<long double>(static_cast<long long>(0.5L - x));
}

/* Taylor series for |r| ≤ π/4: 20 terms are far more than enough */
constexpr long double
SinSeries(long double r) noexcept
{
  long double term = r, sum = r;
  for (int n = 1; n < 20; ++n) {
    term *= -r * r / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

constexpr long double
CosSeries(long double r) noexcept
{
  long double term = 1, sum = 1;
  for (int n = 1; n < 20; ++n) {
    term *= -r * r / ((2 * n - 1) * (2 * n));
    sum += term;
  }
  return sum;
}

} // namespace Detail

constexpr double
Sin(double x) noexcept
{
  using namespace Detail;
  const long double n = RoundLong(x / kHalfPiHigh);
  const long double r = (x - n * kHalfPiHigh) - n * kHalfPiLow;
  switch (static_cast<long long>(n) & 3) {
  case 0:
    return static_cast<double>(SinSeries(r));
  case 1:
    return static_cast<double>(CosSeries(r));
  case 2:
    return static_cast<double>(-SinSeries(r));
  default:
    return static_cast<double>(-CosSeries(r));
  }
}

constexpr double
Round(double x) noexcept
{
  return static_cast<double>(Detail::RoundLong(x));
}

#else

constexpr double
Sin(double x) noexcept
{
  return std::sin(x);
}

constexpr double
Round(double x) noexcept
{
  return std::round(x);
}

#endif

} // namespace ConstexprMath
