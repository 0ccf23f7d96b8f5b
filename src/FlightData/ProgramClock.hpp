#pragma once

#include <functional>
#include <utility>

/**
 * A monotonic clock in seconds that counts from the moment the program
 * started, plus one second.
 *
 * The system's monotonic clock counts from boot; stamps made from it would
 * wrap their 32 bits after 776 days of uptime, and then every value would
 * expire and merges would compare wrapped stamps.  Counting from program
 * start moves that to 776 days of one run.  The extra second keeps any value
 * stamped right at start-up from reading as invalid (stamp 0).
 */
class ProgramClock {
public:
  /** A source of raw monotonic seconds (any origin). */
  using Source = std::function<double()>;

private:
  Source source;
  double origin;

public:
  /** The first reading of @p source is the start. */
  explicit ProgramClock(Source _source) noexcept;

  /** Seconds since the start, plus one. */
  double Now() const noexcept {
    return source() - origin;
  }
};

/**
 * The clock of every flight data record (`NMEAInfo::clock`) and so of every
 * `Validity` stamp: seconds since program start, the same clock as
 * MonotonicClockSeconds().
 */
double
ProgramClockSeconds() noexcept;
