#pragma once

#include <chrono>

/** A wall-clock point: nanoseconds since 1970-01-01 00:00:00 UTC. */
using TimePoint = std::chrono::system_clock::time_point;

/**
 * The monotonic clock in seconds, counted from program start plus one
 * second.  The system's monotonic clock counts from boot, and 1/64-s stamps
 * made from it would wrap their 32 bits after 776 days of uptime; the extra
 * second keeps a value stamped right at start-up from reading as invalid
 * (stamp 0).
 */
double
MonotonicClockSeconds() noexcept;
