#pragma once

#include "CoarseTimer.hpp"

#include <boost/intrusive/list.hpp>

#include <array>

/**
 * The coarse timers of a loop: one bucket per second of a two-minute
 * cycle, plus a list of timers that were due already when inserted.
 */
class TimerWheel {
public:
  static constexpr std::size_t N_BUCKETS = 120;
  static constexpr Event::Duration RESOLUTION = std::chrono::seconds{1};

private:
  using List = boost::intrusive::list<CoarseTimer,
    boost::intrusive::member_hook<CoarseTimer, CoarseTimer::Hook,
                                  &CoarseTimer::hook>,
    boost::intrusive::constant_time_size<false>>;

  std::array<List, N_BUCKETS> buckets;
  List overdue;

  /** the whole second of the last advance */
  Event::TimePoint last_time{};

  /** no timer in any bucket */
  bool empty = true;

public:
  TimerWheel() noexcept;
  ~TimerWheel() noexcept;

  TimerWheel(const TimerWheel &) = delete;
  TimerWheel &operator=(const TimerWheel &) = delete;

  /** Inserts a timer whose due time is set; @p now is the loop's now. */
  void Insert(CoarseTimer &t, Event::TimePoint now) noexcept;

  /**
   * Fires the timers that are due; returns the time until the next
   * bucket with timers, or Event::NO_TIMEOUT.
   */
  Event::Duration Run(Event::TimePoint now) noexcept;

private:
  static std::size_t BucketIndexAt(Event::TimePoint t) noexcept {
    return std::size_t(t.time_since_epoch() / RESOLUTION) % N_BUCKETS;
  }

  static Event::TimePoint FloorSecond(Event::TimePoint t) noexcept {
    return Event::TimePoint{
      std::chrono::floor<std::chrono::seconds>(t.time_since_epoch())};
  }

  void RunBucket(List &bucket, Event::TimePoint now) noexcept;
  Event::Duration GetSleep(Event::TimePoint now) noexcept;
};
