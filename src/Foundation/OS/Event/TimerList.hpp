#pragma once

#include "FineTimer.hpp"

#include <boost/intrusive/set.hpp>

/** The fine timers of a loop, ordered by due time. */
class TimerList {
  struct Compare {
    bool operator()(const FineTimer &a, const FineTimer &b) const noexcept {
      return a.due < b.due;
    }
  };

  using Set = boost::intrusive::multiset<FineTimer,
    boost::intrusive::member_hook<FineTimer, FineTimer::Hook,
                                  &FineTimer::hook>,
    boost::intrusive::compare<Compare>,
    boost::intrusive::constant_time_size<false>>;

  Set timers;

public:
  TimerList() noexcept;
  ~TimerList() noexcept;

  TimerList(const TimerList &) = delete;
  TimerList &operator=(const TimerList &) = delete;

  /** Inserts after every timer with the same due time. */
  void Insert(FineTimer &t) noexcept;

  /**
   * Fires the timers that are due; returns the time until the next one,
   * or Event::NO_TIMEOUT.
   */
  Event::Duration Run(Event::TimePoint now) noexcept;
};
