#pragma once

#include <chrono>

/** A wall-clock point: nanoseconds since 1970-01-01 00:00:00 UTC. */
using TimePoint = std::chrono::system_clock::time_point;

/** The monotonic clock in seconds. */
inline double
MonotonicClockSeconds() noexcept
{
  return std::chrono::duration<double>(
    std::chrono::steady_clock::now().time_since_epoch()).count();
}
