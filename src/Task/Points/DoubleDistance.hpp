#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

/**
 * The great-circle distance from @p a to @p b plus from @p b to @p c on the sphere
 * of radius 6371000 m: the length of a two-legged path through @p b.
 */
[[gnu::pure]] inline double
DoubleDistance(const GeoPoint &a, const GeoPoint &b, const GeoPoint &c) noexcept
{
  return a.Distance(b) + b.Distance(c);
}
