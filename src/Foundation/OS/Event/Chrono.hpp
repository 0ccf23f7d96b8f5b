#pragma once

#include <chrono>

namespace Event {

/** The event loop's clock: monotonic, in nanoseconds. */
using Clock = std::chrono::steady_clock;
using Duration = Clock::duration;
using TimePoint = Clock::time_point;

/** "no time-out" as returned by the timer runs */
inline constexpr Duration NO_TIMEOUT{-1};

} // namespace Event
