#pragma once

#include "Cancellable.hpp"
#include "SocketDescriptor.hpp"
#include "Foundation/OS/Event/CoarseTimer.hpp"
#include "Foundation/OS/Event/SocketEvent.hpp"

#include <exception>

/** Receives the result of a ConnectSocket; exactly one call per connect. */
class ConnectSocketHandler {
public:
  /**
   * The connection stands.  The handler takes the socket by moving it out
   * of @p fd; a socket left there is closed afterwards.
   */
  virtual void OnSocketConnectSuccess(UniqueSocketDescriptor &&fd) noexcept = 0;

  /** Default: OnSocketConnectError() with TimeoutError "Connect timeout". */
  virtual void OnSocketConnectTimeout() noexcept;

  virtual void OnSocketConnectError(std::exception_ptr error) noexcept = 0;

protected:
  ~ConnectSocketHandler() noexcept = default;
};

/**
 * One non-blocking TCP connect on the I/O loop with a time-out.  Loop
 * thread only.  Destroying or cancelling it closes the socket, and the
 * handler hears nothing.
 */
class ConnectSocket final : public Cancellable {
  ConnectSocketHandler &handler;

  SocketEvent event;
  CoarseTimer timeout_timer;

public:
  ConnectSocket(EventLoop &loop, ConnectSocketHandler &handler) noexcept;
  ~ConnectSocket() noexcept;

  ConnectSocket(const ConnectSocket &) = delete;
  ConnectSocket &operator=(const ConnectSocket &) = delete;

  bool IsPending() const noexcept {
    return event.IsDefined();
  }

  /**
   * Starts connecting; a negative @p timeout never expires.  Returns true
   * while the connect is pending, false when it failed at once (the
   * handler has been told already).
   */
  bool Connect(SocketAddress address, Event::Duration timeout) noexcept;

  void Cancel() noexcept override;

private:
  void OnSocketReady(unsigned flags) noexcept;
  void OnTimeout() noexcept;
};
