#pragma once

#include "Chrono.hpp"

#include <boost/intrusive/list_hook.hpp>

#include <functional>

class EventLoop;

/**
 * A cheap timer that fires in the first loop iteration after the end of
 * the second in which it is due: up to one second late, never early.
 * Scheduling and cancelling take constant time.  Loop thread only.
 */
class CoarseTimer {
  friend class TimerWheel;

  using Hook = boost::intrusive::list_member_hook<
    boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
  Hook hook;

  EventLoop &loop;
  std::function<void()> callback;

  Event::TimePoint due{};

public:
  CoarseTimer(EventLoop &_loop, std::function<void()> _callback) noexcept
    :loop(_loop), callback(std::move(_callback)) {}

  CoarseTimer(const CoarseTimer &) = delete;
  CoarseTimer &operator=(const CoarseTimer &) = delete;

  EventLoop &GetEventLoop() const noexcept {
    return loop;
  }

  bool IsPending() const noexcept {
    return hook.is_linked();
  }

  Event::TimePoint GetDue() const noexcept {
    return due;
  }

  /** Due at the loop's cached now plus @p d; a pending expiry is replaced. */
  void Schedule(Event::Duration d) noexcept;

  /** Like Schedule(), but a pending earlier expiry is kept. */
  void ScheduleEarlier(Event::Duration d) noexcept;

  void Cancel() noexcept {
    hook.unlink();
  }

  /** For a wheel driven by hand: sets the due time of a timer that is
      not pending. */
  void SetDue(Event::TimePoint _due) noexcept {
    due = _due;
  }

private:
  void Run() noexcept {
    callback();
  }
};
