#pragma once

#include "SocketPort.hpp"
#include "Foundation/OS/Net/ConnectSocket.hpp"
#include "Foundation/OS/Net/Cares/CaresHandler.hpp"
#include "Foundation/OS/Net/Cares/SimpleResolver.hpp"

#include <atomic>
#include <forward_list>
#include <memory>
#include <optional>

namespace Cares { class Channel; }

/**
 * Connects to a TCP server (an instrument's Wi-Fi bridge, a simulator).
 * The host name is resolved and the addresses are tried in turn on the
 * I/O thread; the port reports PortStatus::Connecting until the
 * connection stands.  It never reconnects by itself.
 */
class TCPClientPort final
  : public SocketPort, Cares::SimpleHandler, ConnectSocketHandler {
  std::atomic<PortStatus> state{PortStatus::Connecting};

  /* the rest belongs to the I/O thread */

  /** Present while a lookup runs. */
  std::optional<Cares::SimpleResolver> resolver;

  /** The resolved addresses still to try. */
  std::forward_list<AllocatedSocketAddress> addresses;

  /** The connect attempt in progress. */
  std::unique_ptr<ConnectSocket> connect;

public:
  /** Time-out of one connect attempt. */
  static constexpr std::chrono::seconds CONNECT_TIMEOUT{30};

  /**
   * Starts resolving @p host (a name or an address text) on the I/O
   * thread and returns at once.
   */
  TCPClientPort(EventLoop &event_loop, Cares::Channel &channel,
                const char *host, unsigned port,
                PortListener *_listener, DataHandler &_handler);

  ~TCPClientPort() noexcept override;

  PortStatus GetStatus() const noexcept override {
    return state.load();
  }

  /* the resolver's and the connect's results (I/O thread) */
  void OnResolverSuccess(std::forward_list<AllocatedSocketAddress> list) noexcept override;
  void OnResolverError(std::exception_ptr error) noexcept override;
  void OnSocketConnectSuccess(UniqueSocketDescriptor &&fd) noexcept override;
  void OnSocketConnectError(std::exception_ptr error) noexcept override;

protected:
  /** @throws "Connection closed by peer" */
  void OnPeerClosed() override;

  void OnSocketError() noexcept override {
    state.store(PortStatus::Failed);
  }

private:
  /** Tries the next address (there must be one). */
  void ConnectNext() noexcept;

  void Fail(std::exception_ptr error) noexcept;
};
