#pragma once

#include "Timer.hpp"

/**
 * Runs Run() on the UI thread no sooner than the delay after a trigger
 * and no sooner than the period after the start of the previous run.
 * UI thread only.
 */
class RateLimiter {
  UI::Timer timer;

  /** when the last run started; the epoch = never */
  UI::TimePoint last_run{};

  const UI::Duration period_minus_delay;
  const UI::Duration delay;

public:
  RateLimiter(UI::Duration period, UI::Duration _delay) noexcept
    :timer([this]{ OnTimer(); }),
     period_minus_delay(period - _delay), delay(_delay) {}

  virtual ~RateLimiter() noexcept = default;

  RateLimiter(const RateLimiter &) = delete;
  RateLimiter &operator=(const RateLimiter &) = delete;

  /** Asks for a run; nothing when one is planned already. */
  void Trigger() noexcept;

protected:
  /** The rate-limited work. */
  virtual void Run() = 0;

private:
  void OnTimer();
};
