#pragma once

// Helpers for tests of the real port types: a recording handler and
// listener that other threads may call, an I/O thread with a resolver
// channel, and local sockets on 127.0.0.1.

#include "Device/Port/DataHandler.hpp"
#include "Device/Port/PortListener.hpp"
#include "Foundation/OS/Event/AsioThread.hpp"
#include "Foundation/OS/Net/Cares/Channel.hpp"
#include "Foundation/OS/Net/SocketDescriptor.hpp"
#include "support/FakeDnsServer.hpp"

#include <ares.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace PortTest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/** Polls @p predicate every millisecond; false when @p timeout ran out. */
template<typename P>
bool
WaitUntil(P predicate, Clock::duration timeout = 5s)
{
  const auto end = Clock::now() + timeout;
  while (!predicate()) {
    if (Clock::now() > end)
      return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

/** Collects what a port delivers, from any thread. */
class RecordingHandler final : public DataHandler {
  mutable std::mutex mutex;
  std::string received;

public:
  bool DataReceived(std::span<const std::byte> src) noexcept override {
    const std::lock_guard lock{mutex};
    received.append(reinterpret_cast<const char *>(src.data()), src.size());
    return true;
  }

  std::string Get() const {
    const std::lock_guard lock{mutex};
    return received;
  }

  /** Waits until @p text has arrived (in total). */
  bool WaitFor(std::string_view text, Clock::duration timeout = 5s) const {
    return WaitUntil([&]{ return Get().find(text) != std::string::npos; },
                     timeout);
  }
};

/** Counts state changes and keeps error texts, from any thread. */
class RecordingListener final : public PortListener {
  mutable std::mutex mutex;
  unsigned state_changes = 0;
  std::vector<std::string> errors;

public:
  void PortStatusChanged() noexcept override {
    const std::lock_guard lock{mutex};
    ++state_changes;
  }

  void PortError(const char *msg) noexcept override {
    const std::lock_guard lock{mutex};
    errors.emplace_back(msg);
  }

  unsigned GetStateChanges() const {
    const std::lock_guard lock{mutex};
    return state_changes;
  }

  std::vector<std::string> GetErrors() const {
    const std::lock_guard lock{mutex};
    return errors;
  }

  bool WaitForError(Clock::duration timeout = 5s) const {
    return WaitUntil([&]{ return !GetErrors().empty(); }, timeout);
  }
};

/** An I/O thread of the test's own with a resolver channel on it. */
class IoThread {
  AsioThread thread;
  std::unique_ptr<Cares::Channel> channel;

public:
  IoThread() {
    thread.Start();
    Call([this]{ channel = std::make_unique<Cares::Channel>(GetLoop()); });
  }

  ~IoThread() noexcept {
    try {
      Call([this]{ channel.reset(); });
    } catch (...) {
    }
    thread.Stop();
  }

  EventLoop &GetLoop() noexcept {
    return thread.GetEventLoop();
  }

  Cares::Channel &GetChannel() noexcept {
    return *channel;
  }

  /** Runs @p f on the I/O thread and waits for it. */
  void Call(const std::function<void()> &f) {
    GetLoop().InjectCall(f);
  }
};

/**
 * A fake DNS server on the I/O thread that the thread's resolver asks
 * instead of the system's servers; it knows "device.zeplor.test" as
 * 127.0.0.1.
 */
class LocalDns {
  IoThread &io;
  std::unique_ptr<FakeDnsServer> server;

public:
  explicit LocalDns(IoThread &_io) :io(_io) {
    int result;
    io.Call([&]{
      server = std::make_unique<FakeDnsServer>(io.GetLoop());
      server->AddV4("device.zeplor.test", {127, 0, 0, 1});
      result = ares_set_servers_ports_csv(io.GetChannel().Get(),
                                          server->GetServers().c_str());
    });
    if (result != ARES_SUCCESS)
      throw std::runtime_error("cannot set the resolver's server");
  }

  ~LocalDns() noexcept {
    try {
      io.Call([this]{ server.reset(); });
    } catch (...) {
    }
  }

  /** Runs @p f with the server on the I/O thread. */
  void Call(const std::function<void(FakeDnsServer &)> &f) {
    io.Call([&]{ f(*server); });
  }
};

inline UniqueSocketDescriptor
CreateSocket(int type)
{
  UniqueSocketDescriptor s;
  if (!s.Create(AF_INET, type, 0))
    throw std::runtime_error("socket() failed");
  return s;
}

/** A socket bound to 127.0.0.1 and a free port. */
inline UniqueSocketDescriptor
BindLoopback(int type, unsigned port = 0)
{
  auto s = CreateSocket(type);
  if (!s.Bind(StaticSocketAddress::IPv4Loopback(port)))
    throw std::runtime_error("bind() failed");
  return s;
}

inline unsigned
GetLocalPort(SocketDescriptor s)
{
  return s.GetLocalAddress().GetPort();
}

/** A port number that was free a moment ago. */
inline unsigned
FindFreePort(int type)
{
  return GetLocalPort(BindLoopback(type));
}

/** A blocking TCP connection to 127.0.0.1:@p port. */
inline UniqueSocketDescriptor
ConnectLoopback(unsigned port)
{
  auto s = CreateSocket(SOCK_STREAM);
  if (!s.Connect(StaticSocketAddress::IPv4Loopback(port)))
    throw std::runtime_error("connect() failed");
  return s;
}

inline void
Send(SocketDescriptor s, std::string_view text)
{
  ASSERT_EQ(s.Write(text.data(), text.size()), ssize_t(text.size()));
}

/**
 * Reads until @p size bytes came, the peer closed (fewer bytes) or
 * @p timeout_ms passed without a byte.
 */
inline std::string
Receive(SocketDescriptor s, std::size_t size, int timeout_ms = 5000)
{
  std::string result;
  while (result.size() < size) {
    if (s.WaitReadable(timeout_ms) <= 0)
      break;

    char buffer[256];
    const ssize_t n = s.Read(buffer, std::min(sizeof(buffer), size - result.size()));
    if (n <= 0)
      break;
    result.append(buffer, std::size_t(n));
  }
  return result;
}

/** Whether the peer closed @p s within @p timeout_ms (unread data is
    skipped). */
inline bool
WaitPeerClosed(SocketDescriptor s, int timeout_ms = 5000)
{
  while (s.WaitReadable(timeout_ms) > 0) {
    char buffer[256];
    const ssize_t n = s.Read(buffer, sizeof(buffer));
    if (n <= 0)
      return true;
  }
  return false;
}

inline std::span<const std::byte>
AsBytes(std::string_view s) noexcept
{
  return std::as_bytes(std::span{s.data(), s.size()});
}

inline std::string
ToString(std::span<const std::byte> s)
{
  return {reinterpret_cast<const char *>(s.data()), s.size()};
}

} // namespace PortTest
