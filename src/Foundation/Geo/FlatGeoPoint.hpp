#pragma once

#include <cmath>
#include <cstdint>

/**
 * The integer square root of flat squared distances: the double square
 * root, truncated.
 */
constexpr uint64_t
IntegerSquareRoot(uint64_t value) noexcept
{
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
  /* doubles are exact below 2^53; above, correct the rounding */
  while (r > 0 && r * r > value)
    --r;
  while ((r + 1) * (r + 1) <= value && (r + 1) < (uint64_t{1} << 32))
    ++r;
  return r;
}

/** A point of the flat integer plane (about 111 m per unit). */
struct FlatGeoPoint {
  int32_t x, y;

  FlatGeoPoint() noexcept = default;
  constexpr FlatGeoPoint(int32_t _x, int32_t _y) noexcept : x(_x), y(_y) {}

  constexpr FlatGeoPoint operator+(FlatGeoPoint o) const noexcept {
    return {x + o.x, y + o.y};
  }
  constexpr FlatGeoPoint operator-(FlatGeoPoint o) const noexcept {
    return {x - o.x, y - o.y};
  }

  /**
   * Squared distance, computed and returned in 64 bits: points more than
   * 65535 units apart do not wrap.
   */
  constexpr uint64_t DistanceSquared(FlatGeoPoint o) const noexcept {
    const int64_t dx = int64_t(x) - o.x, dy = int64_t(y) - o.y;
    return uint64_t(dx * dx) + uint64_t(dy * dy);
  }

  /** Distance in flat units, truncated. */
  constexpr uint64_t Distance(FlatGeoPoint o) const noexcept {
    return IntegerSquareRoot(DistanceSquared(o));
  }

  constexpr bool operator==(const FlatGeoPoint &) const noexcept = default;
};
