#include "ColorRamp.hpp"

#include <algorithm>

RGB8Color
ColorRampLookup(int value, std::span<const ColorRamp> ramp,
                unsigned fraction_bits) noexcept
{
  if (ramp.empty())
    return {};

  const auto colour = [](const ColorRamp &p) {
    return RGB8Color(p.r, p.g, p.b);
  };

  const ColorRamp &last = ramp.back();
  if (value >= last.h)
    return colour(last);

  /* the last point at or below the value, from the top */
  std::size_t i = ramp.size() - 1;
  while (i > 0 && ramp[i].h > value)
    --i;

  const ColorRamp &low = ramp[i];
  if (value < low.h)
    /* below the first point */
    return colour(ramp.front());

  const ColorRamp &high = ramp[i + 1];
  /* an unsorted ramp must not divide by zero or go negative */
  if (fraction_bits == 0 || high.h <= low.h)
    return colour(low);

  /* more bits add nothing to 8-bit channels and would overflow */
  fraction_bits = std::min(fraction_bits, 16u);
  const std::uint64_t one = std::uint64_t(1) << fraction_bits;
  const std::uint64_t f = (std::uint64_t(value - low.h) << fraction_bits) /
    std::uint64_t(high.h - low.h);
  const auto mix = [&](std::uint64_t a, std::uint64_t b) {
    return std::uint8_t((f * b + (one - f) * a) >> fraction_bits);
  };
  return {mix(low.r, high.r), mix(low.g, high.g), mix(low.b, high.b)};
}
