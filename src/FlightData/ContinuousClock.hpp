#pragma once

#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Time/BrokenTime.hpp"

#include <cstdint>

struct NMEAInfo;

/**
 * Turns each fix's UTC time of day and (maybe missing) date into a time that
 * keeps increasing through midnight: whole days since the first date seen,
 * times 86400, plus the time of day.  Tolerates receivers whose date changes
 * a little before or after the time wraps, short backward jitter and missing
 * dates.  One per stream of merged fixes.
 */
class ContinuousClock {
  std::int32_t day_counter;

  /** Seconds; -1 before the first fix. */
  double last_time_of_day;

  BrokenDate last_date;

  /** The date that corresponds to #day_counter. */
  BrokenDate reference_date;

  BrokenTime last_time;

public:
  ContinuousClock() noexcept {
    Reset();
  }

  void Reset() noexcept;

  /**
   * @param t the fix's time of day, seconds
   * @param date the fix's date; corrected in place when the receiver is
   * a little late or early with the date change
   * @return the continuous time, seconds
   */
  double Apply(double t, BrokenDate &date, const BrokenTime &time) noexcept;

  /** Replaces the record's time by the continuous time, if it has one. */
  void Update(NMEAInfo &info) noexcept;
};
