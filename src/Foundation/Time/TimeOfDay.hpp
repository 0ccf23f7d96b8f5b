#pragma once

#include "RoughTime.hpp"

#include <cmath>

/*
 * Times of day are double seconds since midnight UTC (the time stamps of
 * the flight data records); made continuous across days they may exceed
 * 86400.
 */

/** Wraps into [0, 86400); NaN stays NaN. */
inline double
NormaliseTimeOfDay(double t) noexcept
{
  /* fmod instead of adding whole days in a loop, which would never end
     for a very large negative value */
  double r = std::fmod(t, 86400.);
  if (r < 0)
    /* fmod again: a tiny negative value plus one day rounds to 86400 */
    r = std::fmod(r + 86400., 86400.);
  return r;
}

/** Seconds plus the offset, one day added when that is negative (no upper wrap). */
inline double
TimeOfDayWithOffset(double utc, RoughTimeDelta offset) noexcept
{
  double t = utc + offset.count() * 60.;
  if (t < 0)
    t += 86400;
  return t;
}

namespace TimeStamp {

/* each of these is false when either value is NaN */

constexpr bool
IsBefore(double a, double b) noexcept
{
  return a < b;
}

constexpr bool
IsAtOrBefore(double a, double b) noexcept
{
  return a <= b;
}

constexpr bool
IsAtOrAfter(double a, double b) noexcept
{
  return a >= b;
}

/**
 * Whether @p interval has elapsed since @p last; if so, @p last becomes
 * @p now.  A clock that went back also moves @p last (and returns false).
 */
constexpr bool
CheckUpdate(double &last, double now, double interval) noexcept
{
  if (now < last) {
    last = now;
    return false;
  }

  if (now >= last + interval) {
    last = now;
    return true;
  }

  return false;
}

} // namespace TimeStamp
