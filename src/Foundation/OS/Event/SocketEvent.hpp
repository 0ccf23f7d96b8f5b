#pragma once

#include "Foundation/OS/Net/SocketDescriptor.hpp"

#include <boost/intrusive/list_hook.hpp>

#include <functional>

class EventLoop;

/**
 * Watches one socket on an EventLoop and calls back with the ready flags.
 * Loop thread only.  Destroying the event stops watching but does not
 * close the socket.
 */
class SocketEvent {
  friend class EventLoop;

  using Hook = boost::intrusive::list_member_hook<
    boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
  Hook hook;

public:
  static constexpr unsigned READ = 1;
  static constexpr unsigned WRITE = 2;

  using Callback = std::function<void(unsigned flags)>;

private:
  EventLoop &loop;
  Callback callback;
  SocketDescriptor fd;
  unsigned scheduled_flags = 0;
  unsigned ready_flags = 0;

public:
  SocketEvent(EventLoop &_loop, Callback _callback,
              SocketDescriptor _fd = SocketDescriptor::Undefined()) noexcept
    :loop(_loop), callback(std::move(_callback)), fd(_fd) {}

  ~SocketEvent() noexcept {
    Cancel();
  }

  SocketEvent(const SocketEvent &) = delete;
  SocketEvent &operator=(const SocketEvent &) = delete;

  EventLoop &GetEventLoop() const noexcept {
    return loop;
  }

  bool IsDefined() const noexcept {
    return fd.IsDefined();
  }

  SocketDescriptor GetSocket() const noexcept {
    return fd;
  }

  unsigned GetScheduledFlags() const noexcept {
    return scheduled_flags;
  }

  /** Gives the event its socket; nothing is watched yet. */
  void Open(SocketDescriptor _fd) noexcept;

  /**
   * Stops watching and hands the socket over to the caller; the event
   * then has none.
   */
  SocketDescriptor ReleaseSocket() noexcept;

  /** Stops watching and closes the socket. */
  void Close() noexcept;

  /**
   * Changes the watched events (0 stops watching without closing).
   * False when the system refuses; the old flags then stay.
   */
  bool Schedule(unsigned flags) noexcept;

  void Cancel() noexcept {
    Schedule(0);
  }

  bool ScheduleRead() noexcept {
    return Schedule(scheduled_flags | READ);
  }

  bool ScheduleWrite() noexcept {
    return Schedule(scheduled_flags | WRITE);
  }

private:
  /** Called by the loop: the ready flags that are watched go to the
      callback.  The event may be destroyed inside the callback. */
  void Dispatch() noexcept {
    const unsigned flags = ready_flags & scheduled_flags;
    ready_flags = 0;
    if (flags != 0)
      callback(flags);
  }
};
