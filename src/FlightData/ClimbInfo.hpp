#pragma once

#include "Validity.hpp"

#include <array>

/** One climb: the current one, or the last one that counted. */
struct OneClimbInfo {
  /** fix times, seconds; -1 = none */
  double start_time, end_time;

  /** seconds; 0 = none */
  double duration;

  /** total-energy height gained, metres */
  double gain;

  /** navigation altitude at the start, metres */
  double start_altitude;

  /** m/s */
  double lift_rate;

  void Clear() noexcept {
    start_time = end_time = -1;
    duration = gain = start_altitude = lift_rate = 0;
  }

  bool IsDefined() const noexcept {
    return duration > 0;
  }
};

/**
 * The last lift seen in each 10° heading sector while turning, and the
 * average of the 36 sectors of each completed turn.
 */
struct LiftDatabase {
  static constexpr unsigned SECTORS = 36;
  static constexpr unsigned HISTORY = 30;

  std::array<double, SECTORS> values;

  /** a ring: empty when head == tail, so at most HISTORY - 1 averages */
  std::array<double, HISTORY> history;
  unsigned head, tail;

  void Clear() noexcept {
    values.fill(0);
    ClearHistory();
  }

  void ClearHistory() noexcept {
    history.fill(0);
    head = tail = 0;
  }

  unsigned HistorySize() const noexcept {
    return (head + HISTORY - tail) % HISTORY;
  }

  void PushAverage(double average) noexcept {
    history[head] = average;
    head = (head + 1) % HISTORY;
    if (head == tail)
      tail = (tail + 1) % HISTORY;
  }
};
