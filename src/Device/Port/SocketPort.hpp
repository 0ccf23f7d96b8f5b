#pragma once

#include "BufferedPort.hpp"
#include "Foundation/OS/Event/SocketEvent.hpp"
#include "Foundation/OS/Net/SocketDescriptor.hpp"

#include <atomic>
#include <exception>
#include <mutex>

class EventLoop;

/**
 * Base of the ports that talk over a socket.  Receiving runs on the I/O
 * thread: each readiness receives one chunk of at most 4096 bytes and
 * passes it to BufferedPort::DataReceived().  Write() sends from the
 * caller's thread.
 */
class SocketPort : public BufferedPort {
  EventLoop &event_loop;

  /** The connected (or bound) socket; changed on the I/O thread only,
      and only under #socket_mutex. */
  SocketEvent socket_event;

  /**
   * Keeps the I/O thread from closing the socket while Write() uses it
   * on another thread (the number could otherwise be reused by another
   * descriptor).
   */
  mutable std::mutex socket_mutex;

  std::atomic<bool> has_socket{false};

  /** A datagram socket ignores empty datagrams. */
  bool stream = true;

public:
  SocketPort(EventLoop &_event_loop,
             PortListener *_listener, DataHandler &_handler) noexcept;

  /** Closes the socket on the I/O thread. */
  ~SocketPort() noexcept override;

  EventLoop &GetEventLoop() const noexcept {
    return event_loop;
  }

  /** PortStatus::Failed while there is no socket. */
  PortStatus GetStatus() const noexcept override;

  using Port::Write;

  /**
   * One send() of the bytes.
   *
   * @return the number of bytes sent
   * @throws "Port is closed" without a socket, "Failed to send"
   */
  std::size_t Write(std::span<const std::byte> src) override;

  bool Drain() override {
    return true;
  }

  void Flush() override {
    ClearInput();
  }

  void SetBaudrate(unsigned) override {}

  unsigned GetBaudrate() const noexcept override {
    return 0;
  }

protected:
  bool HasSocket() const noexcept {
    return has_socket.load();
  }

  /**
   * I/O thread: @p s replaces the port's socket (an older one is closed)
   * and is watched for reading.
   *
   * @throws a system error when it cannot be watched (it is closed then)
   */
  void Open(UniqueSocketDescriptor s);

  /** Any thread: Open() on the I/O thread. */
  void OpenIndirect(UniqueSocketDescriptor s);

  /** I/O thread: stops watching and closes the socket, if any. */
  void CloseSocket() noexcept;

  /**
   * The peer closed the connection.  Throwing makes it an error
   * (OnSocketError() and the listener's PortError).
   */
  virtual void OnPeerClosed() {}

  /** After a receive error or a throwing OnPeerClosed(). */
  virtual void OnSocketError() noexcept {}

private:
  void OnSocketReady(unsigned flags) noexcept;

  /** Closes the socket and reports @p error. */
  void SocketFailed(std::exception_ptr error) noexcept;
};
