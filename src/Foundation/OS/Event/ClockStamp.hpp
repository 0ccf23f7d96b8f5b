#pragma once

#include "Chrono.hpp"

/**
 * One steady-clock time, either the time of a past event or a deadline.
 * Unset while not positive.  No lock: each stamp belongs to one thread.
 */
class ClockStamp {
  Event::TimePoint stamp{};

public:
  using Duration = Event::Duration;

  static Event::TimePoint Now() noexcept {
    return Event::Clock::now();
  }

  bool IsDefined() const noexcept {
    return stamp.time_since_epoch().count() > 0;
  }

  void Reset() noexcept {
    stamp = {};
  }

  void Update() noexcept {
    stamp = Now();
  }

  /** Makes the stamp a deadline @p d from now. */
  void UpdateWithOffset(Duration d) noexcept {
    stamp = Now() + d;
  }

  Event::TimePoint Get() const noexcept {
    return stamp;
  }

  /** now − stamp, or −1 ns when unset. */
  Duration Elapsed() const noexcept {
    if (!IsDefined())
      return Duration{-1};
    return Now() - stamp;
  }

  /** Whether the stamp is set and now is after it. */
  bool HasElapsedTime() const noexcept {
    return Elapsed() > Duration::zero();
  }

  /**
   * When at least @p ms passed since the stamp (or it is unset), stores
   * now and returns true.
   */
  bool CheckUpdate(std::chrono::milliseconds ms) noexcept {
    const auto now = Now();
    if (IsDefined() && now < stamp + ms)
      return false;

    stamp = now;
    return true;
  }

  /** The time left until the deadline: 0 once it passed, 1 ns unset. */
  Duration GetRemaining() const noexcept {
    const Duration elapsed = Elapsed();
    if (elapsed > Duration::zero())
      return Duration::zero();
    return -elapsed;
  }
};
