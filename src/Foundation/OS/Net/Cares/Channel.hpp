#pragma once

#include "CaresError.hpp"
#include "Foundation/OS/Event/CoarseTimer.hpp"
#include "Foundation/OS/Event/DeferEvent.hpp"
#include "Foundation/OS/Event/SocketEvent.hpp"

#include <ares.h>

#include <forward_list>

class CancellablePointer;

namespace Cares {

class Handler;

/**
 * The DNS resolver channel on the I/O loop: c-ares with c-ares's default
 * settings, its sockets watched by the loop.  Loop thread only.
 */
class Channel {
  LibraryInit library_init;

  ares_channel channel;

  EventLoop &event_loop;

  /** recomputes c-ares's next time-out, once per loop iteration */
  DeferEvent update_timeout_event;

  CoarseTimer timeout_timer;

  struct SocketWatch {
    SocketDescriptor fd;
    SocketEvent event;

    SocketWatch(Channel &channel, SocketDescriptor _fd) noexcept;
  };

  /** the sockets c-ares asked us to watch; new ones at the front */
  std::forward_list<SocketWatch> sockets;

  class Request;

public:
  /** Throws Error on failure. */
  explicit Channel(EventLoop &event_loop);
  ~Channel() noexcept;

  Channel(const Channel &) = delete;
  Channel &operator=(const Channel &) = delete;

  EventLoop &GetEventLoop() const noexcept {
    return event_loop;
  }

  /** The c-ares channel, for settings that c-ares offers (servers). */
  ares_channel Get() const noexcept {
    return channel;
  }

  /**
   * Looks up @p name for IPv6 and IPv4 and reports to @p handler.  The
   * request is stored in @p cancel_ptr before any query starts; the
   * handler may be called before this returns.
   */
  void Lookup(const char *name, Handler &handler,
              CancellablePointer &cancel_ptr);

  /** A watched socket is ready (SocketEvent flags). */
  void OnSocketReady(SocketDescriptor fd, unsigned flags) noexcept;

private:
  static void SocketStateCallback(void *data, ares_socket_t fd,
                                  int readable, int writable) noexcept;
  void OnSocketState(SocketDescriptor fd, bool readable,
                     bool writable) noexcept;

  void OnTimeout() noexcept;
  void UpdateTimeout() noexcept;
};

} // namespace Cares
