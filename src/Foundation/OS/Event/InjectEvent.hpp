#pragma once

#include <boost/intrusive/list_hook.hpp>

#include <functional>

class EventLoop;

/**
 * A call that any thread hands to the loop thread; scheduling wakes the
 * loop.  Schedule() and Cancel() may be called from any thread.
 */
class InjectEvent {
  friend class EventLoop;

  /* linked and unlinked only under the loop's lock */
  using Hook = boost::intrusive::list_member_hook<
    boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
  Hook hook;

  EventLoop &loop;
  std::function<void()> callback;

public:
  InjectEvent(EventLoop &_loop, std::function<void()> _callback) noexcept
    :loop(_loop), callback(std::move(_callback)) {}

  ~InjectEvent() noexcept {
    Cancel();
  }

  InjectEvent(const InjectEvent &) = delete;
  InjectEvent &operator=(const InjectEvent &) = delete;

  EventLoop &GetEventLoop() const noexcept {
    return loop;
  }

  void Schedule() noexcept;

  /** Unlinks the event if it is still queued. */
  void Cancel() noexcept;

private:
  void Run() noexcept {
    callback();
  }
};
