#include "GlideRatioCalculator.hpp"

#include <algorithm>
#include <cmath>

double
GlideRatio(double previous, double distance, double height_lost,
           double k) noexcept
{
  if (!(distance > 0))
    return previous;

  double g = height_lost / distance;
  /* 0 has no inverse; a previous 0 means there was no useful value */
  if (previous != INVALID_GLIDE_RATIO && previous != 0 &&
      std::isfinite(previous))
    g = k * g + (1 - k) / previous;

  if (!std::isfinite(g) || std::fabs(g) <= 0.001001001001001001)
    return INVALID_GLIDE_RATIO;

  double r = std::clamp(1 / g, -INVALID_GLIDE_RATIO, INVALID_GLIDE_RATIO);
  if (r > 0 && r < 1)
    r = 1;
  else if (r < 0 && r > -1)
    r = -1;
  return r;
}

unsigned
GlideRatioCalculator::SizeForSetting(int setting) noexcept
{
  static constexpr unsigned sizes[] = {15, 30, 60, 90, 120, 180};
  return setting >= 0 && setting < 6 ? sizes[setting] : 3;
}

void
GlideRatioCalculator::Initialize(unsigned _size) noexcept
{
  Reset();
  size = std::clamp(_size, 1u, unsigned(records.size()));
  initialised = true;
}

void
GlideRatioCalculator::Add(unsigned distance, int altitude) noexcept
{
  if (distance < 3 || distance > 150)
    return;

  if (full)
    total_distance -= records[position].distance;

  records[position] = {distance, altitude};
  total_distance += distance;

  if (++position >= size) {
    position = 0;
    full = true;
  }
}

double
GlideRatioCalculator::Calculate() const noexcept
{
  const unsigned count = full ? size : position;
  if (count < 2)
    return 0;

  const unsigned newest = position == 0 ? size - 1 : position - 1;
  const unsigned oldest = full ? position : 0;
  const int altitude_difference = records[oldest].altitude -
    records[newest].altitude;
  if (altitude_difference == 0)
    return INVALID_GLIDE_RATIO;

  const double ratio = double(total_distance) / altitude_difference;
  return ratio > 200 ? INVALID_GLIDE_RATIO : ratio;
}
