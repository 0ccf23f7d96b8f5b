#pragma once

#include "Chrono.hpp"

#include <boost/intrusive/set_hook.hpp>

#include <functional>

class EventLoop;

/**
 * A timer that fires at its due time to the loop's resolution.  Timers
 * with equal due times fire in the order they were scheduled.  Loop thread
 * only.
 */
class FineTimer {
  friend class TimerList;

  using Hook = boost::intrusive::set_member_hook<
    boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
  Hook hook;

  EventLoop &loop;
  std::function<void()> callback;

  Event::TimePoint due{};

public:
  FineTimer(EventLoop &_loop, std::function<void()> _callback) noexcept
    :loop(_loop), callback(std::move(_callback)) {}

  FineTimer(const FineTimer &) = delete;
  FineTimer &operator=(const FineTimer &) = delete;

  EventLoop &GetEventLoop() const noexcept {
    return loop;
  }

  bool IsPending() const noexcept {
    return hook.is_linked();
  }

  Event::TimePoint GetDue() const noexcept {
    return due;
  }

  void Schedule(Event::Duration d) noexcept;

  /** Like Schedule(), but a pending earlier expiry is kept. */
  void ScheduleEarlier(Event::Duration d) noexcept;

  void Cancel() noexcept {
    hook.unlink();
  }

  /** For a timer list driven by hand: sets the due time of a timer that
      is not pending. */
  void SetDue(Event::TimePoint _due) noexcept {
    due = _due;
  }

private:
  void Run() noexcept {
    callback();
  }
};
