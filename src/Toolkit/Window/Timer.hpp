#pragma once

#include "EventQueue.hpp"

#include <functional>

namespace UI {

/**
 * A one-shot timer on the event queue's timer list; its callback runs on
 * the UI thread.  UI thread only.
 */
class Timer {
  friend class TimerQueue;

  bool pending = false;
  std::function<void()> callback;

public:
  explicit Timer(std::function<void()> _callback) noexcept
    :callback(std::move(_callback)) {}

  ~Timer() noexcept {
    Cancel();
  }

  Timer(const Timer &) = delete;
  Timer &operator=(const Timer &) = delete;

  bool IsPending() const noexcept {
    return pending;
  }

  /**
   * Runs the callback @p delay after the time of the event being
   * handled; a pending due time is replaced.  Without an event queue
   * the timer stays idle.
   */
  void Schedule(Duration delay) noexcept;

  /** Schedule() unless pending: an earlier due time is kept. */
  void SchedulePreserve(Duration delay) noexcept {
    if (!pending)
      Schedule(delay);
  }

  void Cancel() noexcept;

  /**
   * Called through the event queue when the timer is due: no longer
   * pending, then the callback (std::bad_function_call without one).
   */
  void Invoke();
};

/**
 * A timer that runs its callback every interval, the next period
 * counted from the fetching of the timer event after the callback ran.
 * The object may be destroyed by its own callback.
 */
class PeriodicTimer {
  Timer timer;

  /** negative = stopped */
  Duration interval{-1};

  /** points to a flag of the running callback's frame, cleared when the
      object is destroyed meanwhile */
  bool *alive = nullptr;

  std::function<void()> callback;

public:
  explicit PeriodicTimer(std::function<void()> _callback) noexcept
    :timer([this]{ Drive(); }), callback(std::move(_callback)) {}

  ~PeriodicTimer() noexcept;

  PeriodicTimer(const PeriodicTimer &) = delete;
  PeriodicTimer &operator=(const PeriodicTimer &) = delete;

  bool IsActive() const noexcept {
    return interval >= Duration::zero();
  }

  void Schedule(Duration _interval) noexcept {
    interval = _interval;
    timer.Schedule(interval);
  }

  void Cancel() noexcept {
    interval = Duration{-1};
    timer.Cancel();
  }

private:
  void Drive();
};

} // namespace UI
