#include "PortTestUtil.hpp"
#include "../FakePort.hpp"
#include "Device/Port/TCPClientPort.hpp"

#include <gtest/gtest.h>

#include <forward_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace PortTest;

namespace {

/**
 * An I/O thread whose resolver asks only a fake DNS server on 127.0.0.1,
 * which knows "device.zeplor.test" as 127.0.0.1.  While it holds its
 * answers, a test hands addresses to the port itself.
 */
struct TCPClientPortTest : ::testing::Test {
  IoThread io;
  LocalDns dns{io};
  RecordingHandler handler;
  RecordingListener listener;

  std::unique_ptr<TCPClientPort> MakePort(const char *host, unsigned port) {
    return std::make_unique<TCPClientPort>(io.GetLoop(), io.GetChannel(),
                                           host, port, &listener, handler);
  }

  /** Whether the DNS server holds its answers. */
  void Hold(bool value) {
    dns.Call([&](FakeDnsServer &server){ server.HoldAll(value); });
  }

  /** Hands @p ports (on 127.0.0.1) to the port as if resolved. */
  void Resolved(TCPClientPort &port, const std::vector<unsigned> &ports) {
    io.Call([&]{
      std::forward_list<AllocatedSocketAddress> list;
      for (auto i = ports.rbegin(); i != ports.rend(); ++i)
        list.emplace_front(StaticSocketAddress::IPv4Loopback(*i));
      port.OnResolverSuccess(std::move(list));
    });
  }

  bool WaitStatus(const Port &port, PortStatus status) {
    return WaitUntil([&]{ return port.GetStatus() == status; });
  }
};

UniqueSocketDescriptor
ListenLoopback()
{
  auto s = BindLoopback(SOCK_STREAM);
  if (!s.Listen(4))
    throw std::runtime_error("listen() failed");
  return s;
}

UniqueSocketDescriptor
AcceptWithin(SocketDescriptor listener, int timeout_ms = 5000)
{
  if (listener.WaitReadable(timeout_ms) <= 0)
    return {};
  return UniqueSocketDescriptor{listener.Accept()};
}

} // namespace

TEST_F(TCPClientPortTest, ResolvesConnectsAndFailsWhenThePeerCloses)
{
  auto server = ListenLoopback();
  auto port = MakePort("device.zeplor.test", GetLocalPort(server));

  TestEnvironment env;
  env.CancelAfter(10s);
  EXPECT_TRUE(port->WaitUntilReady(env));
  EXPECT_EQ(port->GetStatus(), PortStatus::Ready);

  auto peer = AcceptWithin(server);
  ASSERT_TRUE(peer.IsDefined());

  port->StartRxThread();
  Send(peer, "$GPGGA,1\r\n");
  EXPECT_TRUE(handler.WaitFor("$GPGGA,1\r\n"));
  EXPECT_EQ(port->Write("$PFLAC,R,ID\r\n"), 13u);
  EXPECT_EQ(Receive(peer, 13), "$PFLAC,R,ID\r\n");

  peer.Close();
  ASSERT_TRUE(WaitStatus(*port, PortStatus::Failed));
  ASSERT_TRUE(listener.WaitForError());
  EXPECT_EQ(listener.GetErrors(),
            std::vector<std::string>{"Connection closed by peer"});

  /* it does not come back by itself */
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(port->GetStatus(), PortStatus::Failed);
  EXPECT_THROW(port->Write("x"), std::runtime_error);
}

TEST_F(TCPClientPortTest, RefusedAddressIsSkippedSilently)
{
  auto server = ListenLoopback();
  /* bound but not listening: refuses, and no other test can take it */
  const auto refusing = BindLoopback(SOCK_STREAM);
  const unsigned closed = GetLocalPort(refusing);

  Hold(true);
  auto port = MakePort("device.zeplor.test", 1);
  Resolved(*port, {closed, GetLocalPort(server)});

  ASSERT_TRUE(WaitStatus(*port, PortStatus::Ready));
  /* held open until the errors are read: its close would be one */
  const auto peer = AcceptWithin(server);
  EXPECT_TRUE(peer.IsDefined());
  EXPECT_EQ(listener.GetErrors(), std::vector<std::string>{});
}

TEST_F(TCPClientPortTest, FailuresAreReported)
{
  const auto refusing = BindLoopback(SOCK_STREAM);
  const unsigned closed = GetLocalPort(refusing);

  const struct {
    const char *name;
    const char *host;
    /** null: the DNS server answers */
    std::optional<std::vector<unsigned>> resolved;
    const char *error;
  } cases[] = {
    {"no address", "device.zeplor.test", std::vector<unsigned>{}, "No address"},
    {"every address refuses", "device.zeplor.test",
     std::vector<unsigned>{closed, closed},
     "Failed to connect: Connection refused"},
    {"unknown host", "unknown.zeplor.test", std::nullopt,
     "ares_getaddrinfo() failed: "},
    {"the only address refuses", "device.zeplor.test", std::nullopt,
     "Failed to connect: Connection refused"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Hold(c.resolved.has_value());
    RecordingListener l;
    TCPClientPort port{io.GetLoop(), io.GetChannel(), c.host, closed,
                       &l, handler};
    if (c.resolved)
      Resolved(port, *c.resolved);

    ASSERT_TRUE(WaitStatus(port, PortStatus::Failed));
    ASSERT_TRUE(l.WaitForError());
    const auto errors = l.GetErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors.front().starts_with(c.error)) << errors.front();
    EXPECT_EQ(l.GetStateChanges(), 1u);

    TestEnvironment env;
    EXPECT_FALSE(port.WaitUntilReady(env));
  }
}

TEST_F(TCPClientPortTest, DestroyedWhileResolving)
{
  Hold(true);

  auto port = MakePort("device.zeplor.test", 1);
  EXPECT_EQ(port->GetStatus(), PortStatus::Connecting);
  ASSERT_TRUE(WaitUntil([&]{
    std::size_t n;
    dns.Call([&](FakeDnsServer &server){ n = server.CountHeld(); });
    return n == 2;
  }));
  port.reset();

  /* the answers arrive for nobody */
  dns.Call([](FakeDnsServer &server){ server.Release(); });
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(listener.GetStateChanges(), 0u);
  EXPECT_TRUE(listener.GetErrors().empty());
}

TEST_F(TCPClientPortTest, DestroyedWhileConnecting)
{
  /* a listener whose queue is full leaves new connects pending */
  auto server = BindLoopback(SOCK_STREAM);
  ASSERT_TRUE(server.Listen(0));
  const unsigned number = GetLocalPort(server);
  std::vector<UniqueSocketDescriptor> fillers;
  bool full = false;
  for (unsigned i = 0; i < 16 && !full; ++i) {
    auto c = CreateSocket(SOCK_STREAM);
    ASSERT_TRUE(c.SetNonBlocking());
    c.Connect(StaticSocketAddress::IPv4Loopback(number));
    full = c.WaitWritable(300) <= 0;
    fillers.emplace_back(std::move(c));
  }
  if (!full)
    GTEST_SKIP() << "this system accepts without limit";

  Hold(true);
  auto port = MakePort("device.zeplor.test", 1);
  Resolved(*port, {number});
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(port->GetStatus(), PortStatus::Connecting);
  port.reset();

  EXPECT_EQ(listener.GetStateChanges(), 0u);
  EXPECT_TRUE(listener.GetErrors().empty());
}
