#pragma once

#include "PixelTypes.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Math/ConstexprMath.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

/*
 * Arcs and symbols use 12-bit angles: 4096 steps per turn, 0 points up
 * (-y), angles grow clockwise on screen.
 */

namespace ArcGeometry {

constexpr unsigned kSteps = 4096;
constexpr unsigned kMask = kSteps - 1;
/** Arc points are this many steps apart. */
constexpr unsigned kArcStep = 64;
/** Centre, start, 63 intermediate points, end. */
constexpr std::size_t kMaxArcPoints = 66;

constexpr std::array<int16_t, kSteps>
MakeSineTable() noexcept
{
  std::array<int16_t, kSteps> t{};
  for (unsigned i = 0; i < kSteps; ++i) {
    const double v = 1024 * ConstexprMath::Sin(2 * 3.141592653589793 * i / kSteps);
    t[i] = int16_t(v >= 0 ? v + 0.5 : v - 0.5);
  }
  return t;
}

/** Entry i is 1024 × sin(2π i / 4096), rounded. */
inline constexpr std::array<int16_t, kSteps> kSine = MakeSineTable();

constexpr int
Sin(unsigned i) noexcept
{
  return kSine[i & kMask];
}

constexpr int
Cos(unsigned i) noexcept
{
  return kSine[(i + 1024) & kMask];
}

/** The nearest 12-bit step of @p a (for angles above -10 turns). */
constexpr unsigned
ToIndex(Angle a) noexcept
{
  return FastTrig::Index(a.Radians());
}

/** The point at step @p i and @p radius around @p center (truncating). */
constexpr PixelPoint
ArcPoint(PixelPoint center, int radius, unsigned i) noexcept
{
  auto clamp = [](int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return {clamp(center.x + int64_t(radius) * Sin(i) / 1024),
          clamp(center.y - int64_t(radius) * Cos(i) / 1024)};
}

/**
 * Appends the arc from step @p start to step @p end (a full turn when
 * they are equal) to @p points: the start point, one point every 64 steps
 * (repeats of the previous point dropped), the end point.  @p points must
 * have room for 65 more.
 */
void
AppendArc(PixelPoint *points, std::size_t &count, PixelPoint center,
          int radius, unsigned start, unsigned end, bool clockwise) noexcept;

/**
 * Rotates by @p angle, scales by @p scale percent (in steps of 25 %) and
 * moves by @p shift, in place, with the 12-bit sine table.
 */
template<typename P>
void
RotateScaleShiftPoints(P *points, std::size_t n, PixelPoint shift,
                       Angle angle, int scale) noexcept
{
  const int64_t k = scale / 25;
  const unsigned i = ToIndex(angle);
  const int64_t s = Sin(i) * k, c = Cos(i) * k;

  /* rounds half away from zero; an arithmetic shift would floor negative
     values and turn an exact -50 into -51 */
  auto round_shift = [](int64_t v) -> int64_t {
    if (v > 0)
      v += 2048;
    else if (v < 0)
      v -= 2048;
    return v / 4096;
  };

  /* results beyond the coordinate type are clamped, never wrapped */
  using Coordinate = std::remove_cvref_t<decltype(points[0].x)>;
  auto narrow = [](int64_t v) -> Coordinate {
    return Coordinate(std::clamp<int64_t>(v,
                                          std::numeric_limits<Coordinate>::min(),
                                          std::numeric_limits<Coordinate>::max()));
  };

  for (std::size_t j = 0; j < n; ++j) {
    const int64_t x = points[j].x, y = points[j].y;
    const int64_t X = round_shift(c * x - s * y);
    const int64_t Y = round_shift(c * y + s * x);
    points[j].x = narrow(shift.x + X);
    points[j].y = narrow(shift.y + Y);
  }
}

} // namespace ArcGeometry
