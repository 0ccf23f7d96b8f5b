#pragma once

#include "Chrono.hpp"

#include <functional>

class EventLoop;

/**
 * What the coarse and the fine timer share: a callback, a due time and the
 * intrusive hook (a @p HookT) by which @p QueueT, the loop's wheel or list,
 * holds the pending ones.  Loop thread only.
 */
template<typename HookT, typename QueueT>
class BasicTimer {
  friend QueueT;

  using Hook = HookT;
  Hook hook;

  EventLoop &loop;
  std::function<void()> callback;

  Event::TimePoint due{};

public:
  BasicTimer(EventLoop &_loop, std::function<void()> _callback) noexcept
    :loop(_loop), callback(std::move(_callback)) {}

  BasicTimer(const BasicTimer &) = delete;
  BasicTimer &operator=(const BasicTimer &) = delete;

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

  /** For a wheel or list driven by hand: sets the due time of a timer
      that is not pending. */
  void SetDue(Event::TimePoint _due) noexcept {
    due = _due;
  }

private:
  void Run() noexcept {
    callback();
  }
};
