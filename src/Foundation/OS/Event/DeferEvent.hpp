#pragma once

#include <boost/intrusive/list_hook.hpp>

#include <functional>

class EventLoop;

/**
 * A call made once in the loop's current or next iteration, before the
 * loop waits.  Scheduling a scheduled event does nothing.  Loop thread only.
 */
class DeferEvent {
  friend class EventLoop;

  using Hook = boost::intrusive::list_member_hook<
    boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
  Hook hook;

  EventLoop &loop;
  std::function<void()> callback;

public:
  DeferEvent(EventLoop &_loop, std::function<void()> _callback) noexcept
    :loop(_loop), callback(std::move(_callback)) {}

  DeferEvent(const DeferEvent &) = delete;
  DeferEvent &operator=(const DeferEvent &) = delete;

  EventLoop &GetEventLoop() const noexcept {
    return loop;
  }

  bool IsPending() const noexcept {
    return hook.is_linked();
  }

  void Schedule() noexcept;

  void Cancel() noexcept {
    hook.unlink();
  }

private:
  void Run() noexcept {
    callback();
  }
};

/**
 * A call made when the loop has nothing else to do; one idle event runs
 * per loop iteration.  Loop thread only.
 */
class IdleEvent {
  friend class EventLoop;

  using Hook = boost::intrusive::list_member_hook<
    boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
  Hook hook;

  EventLoop &loop;
  std::function<void()> callback;

public:
  IdleEvent(EventLoop &_loop, std::function<void()> _callback) noexcept
    :loop(_loop), callback(std::move(_callback)) {}

  IdleEvent(const IdleEvent &) = delete;
  IdleEvent &operator=(const IdleEvent &) = delete;

  bool IsPending() const noexcept {
    return hook.is_linked();
  }

  void Schedule() noexcept;

  void Cancel() noexcept {
    hook.unlink();
  }

private:
  void Run() noexcept {
    callback();
  }
};
