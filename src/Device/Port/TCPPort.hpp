#pragma once

#include "SocketPort.hpp"

#include <atomic>

/**
 * A TCP server (any local IPv4 address) that a device or simulator
 * connects to.  The newest client replaces an older one; when the client
 * leaves, the port waits for the next one.
 */
class TCPPort final : public SocketPort {
  /** The listening socket; I/O thread only. */
  SocketEvent listener_event;

  std::atomic<bool> listening{false};

public:
  /**
   * @throws system errors "Failed to create socket", "Failed to bind
   * socket", "Failed to listen on socket"
   */
  TCPPort(EventLoop &event_loop, unsigned port,
          PortListener *_listener, DataHandler &_handler);

  ~TCPPort() noexcept override;

  /**
   * PortStatus::Ready while a client is connected, PortStatus::Connecting
   * while waiting for one, PortStatus::Failed after a failed accept.
   */
  PortStatus GetStatus() const noexcept override;

private:
  void OnListenerReady(unsigned flags) noexcept;
};
