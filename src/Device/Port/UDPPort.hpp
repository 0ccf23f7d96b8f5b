#pragma once

#include "SocketPort.hpp"

/**
 * Receives datagrams on a local UDP port (any local IPv4 address).  It
 * has no peer, so Write() fails with "Failed to send".  Empty datagrams
 * are ignored.
 */
class UDPPort final : public SocketPort {
public:
  /**
   * @throws system errors "Failed to create socket", "Failed to bind
   * socket"
   */
  UDPPort(EventLoop &event_loop, unsigned port,
          PortListener *_listener, DataHandler &_handler);

  ~UDPPort() noexcept override;
};
