#pragma once

#include "SkyLinesProtocol.hpp"
#include "Foundation/OS/Event/SocketEvent.hpp"
#include "Foundation/OS/Net/Cares/CaresHandler.hpp"
#include "Foundation/OS/Net/Cares/SimpleResolver.hpp"
#include "Foundation/OS/Net/SocketAddress.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

struct NMEAInfo;
class EventLoop;
namespace Cares { class Channel; }

namespace SkyLinesTracking {

/**
 * The UDP endpoint of one tracking server: resolves its host, sends the
 * packets to the first address found and hands the checked answers to
 * the handler on the I/O thread.  Open and Close run on the I/O loop
 * (callers on other threads wait); the senders may be called from any
 * thread.
 */
class Client final : Cares::SimpleHandler {
  EventLoop &event_loop;
  Handler *handler;
  /** 0 for the SkyLines client, 1 for the cloud client */
  const unsigned source;

  /** guards the socket and the resolver against the senders */
  mutable std::mutex mutex;

  std::atomic<std::uint64_t> key{0};

  AllocatedSocketAddress address;
  SocketEvent socket;

  std::optional<Cares::SimpleResolver> resolver;

public:
  Client(EventLoop &_event_loop, unsigned _source,
         Handler *_handler = nullptr) noexcept;
  ~Client() noexcept;

  Client(const Client &) = delete;
  Client &operator=(const Client &) = delete;

  EventLoop &GetEventLoop() const noexcept {
    return event_loop;
  }

  void SetHandler(Handler *_handler) noexcept {
    handler = _handler;
  }

  unsigned GetSource() const noexcept {
    return source;
  }

  std::uint64_t GetKey() const noexcept {
    return key;
  }

  void SetKey(std::uint64_t _key) noexcept {
    key = _key;
  }

  /** Starts the lookup of @p host; the socket opens when it succeeds. */
  void Open(Cares::Channel &channel, const char *host, unsigned port);

  /** Opens a socket to @p address; false when no socket was created. */
  bool Open(SocketAddress address);

  void Close() noexcept;

  /** Resolving, or the socket is open. */
  bool IsBusy() const noexcept;

  bool IsOpen() const noexcept;

  void SendFix(const NMEAInfo &basic) noexcept;
  void SendTrafficRequest(bool friends, bool second, bool near) noexcept;
  void SendUserNameRequest(std::uint32_t user_id) noexcept;
  void SendThermalRequest() noexcept;
  void SendThermalSubmit(std::uint32_t time,
                         GeoPoint bottom_location, int bottom_altitude,
                         GeoPoint top_location, int top_altitude,
                         double lift) noexcept;

  /** Sends a packet as it is (the fix queue's stored fixes). */
  void SendPacket(std::span<const std::byte> packet) noexcept;

private:
  /** I/O thread, lock held. */
  void InternalClose() noexcept;
  bool InternalOpen(SocketAddress address) noexcept;

  void OnSocketReady(unsigned flags) noexcept;

  /* Cares::SimpleHandler */
  void OnResolverSuccess(std::forward_list<AllocatedSocketAddress> addresses) noexcept override;
  void OnResolverError(std::exception_ptr error) noexcept override;
};

} // namespace SkyLinesTracking
