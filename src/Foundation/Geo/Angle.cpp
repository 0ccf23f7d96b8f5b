#include "Foundation/Geo/Angle.hpp"

Angle
Angle::NormaliseBearing() const noexcept
{
  double x = value;
  if (std::fabs(x) >= kRemainderThreshold) {
    if (std::isinf(x))
      return Zero();
    long double r = std::fmod(static_cast<long double>(x),
                              static_cast<long double>(kFullTurn));
    if (r < 0)
      r += kFullTurn;
    x = static_cast<double>(r);
    /* rounding back to double may land exactly on the full turn */
    if (x >= kFullTurn)
      x -= kFullTurn;
    return Angle(x);
  }

  while (x < 0)
    x += kFullTurn;
  while (x >= kFullTurn)
    x -= kFullTurn;
  return Angle(x);
}

Angle
Angle::NormaliseDelta() const noexcept
{
  double x = value;
  if (std::fabs(x) >= kRemainderThreshold) {
    if (std::isinf(x))
      return Zero();
    long double r = std::fmod(static_cast<long double>(x),
                              static_cast<long double>(kFullTurn));
    if (r < 0)
      r += kFullTurn;
    if (r > kPi)
      r -= kFullTurn;
    return Angle(static_cast<double>(r));
  }

  /* the full turn exceeds 2π, so -π maps to just above π and stays
     there: subtracting first keeps both loops finite */
  while (x > kPi)
    x -= kFullTurn;
  while (x <= -kPi)
    x += kFullTurn;
  return Angle(x);
}

Angle
Angle::HalfAngle(Angle b) const noexcept
{
  if (value == b.value)
    return Reciprocal();

  const Angle m = Angle((value + b.value) / 2);
  if (std::fabs(b.value - value) < kPi)
    return (m + HalfCircle()).AsBearing();
  return m;
}
