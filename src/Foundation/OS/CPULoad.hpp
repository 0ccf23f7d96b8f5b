#pragma once

#include <cstdint>

/**
 * The share of one CPU that the process used since the previous reading,
 * from its user and system times over the elapsed time.
 */
class CPULoadMeter {
  std::uint64_t previous_ticks = 0, previous_busy = 0;

public:
  /**
   * Takes a reading (all in milliseconds, @p ticks 0 meaning none) and
   * returns the load in percent since the previous one; 255 when there
   * is no previous reading.
   */
  unsigned Sample(std::uint64_t user, std::uint64_t system,
                  std::uint64_t ticks) noexcept;

  /** A reading that failed: 255, and the next one starts afresh. */
  unsigned Fail() noexcept {
    previous_ticks = 0;
    return 255;
  }
};

/**
 * The process's CPU load in percent since the previous call; 255 on the
 * first call and when the times cannot be read.  Not thread-safe: one
 * caller (the UI thread).
 */
unsigned
GetCPULoadPercent() noexcept;
