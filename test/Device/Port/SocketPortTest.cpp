#include "PortTestUtil.hpp"
#include "Device/Port/TCPPort.hpp"
#include "Device/Port/UDPPort.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <system_error>

using namespace PortTest;

namespace {

struct SocketPortTest : ::testing::Test {
  IoThread io;
  RecordingHandler handler;
  RecordingListener listener;
};

/** The exception text of @p f, or "" when it throws nothing. */
template<typename F>
std::string
ErrorOf(F &&f)
{
  try {
    f();
  } catch (const std::exception &e) {
    return e.what();
  }
  return {};
}

void
SendDatagram(SocketDescriptor s, unsigned port, std::string_view text)
{
  const auto address = StaticSocketAddress::IPv4Loopback(port);
  const SocketAddress a = address;
  ASSERT_EQ(sendto(s.Get(), text.data(), text.size(), 0,
                   a.GetAddress(), a.GetSize()),
            ssize_t(text.size()));
}

} // namespace

TEST_F(SocketPortTest, TCPServerFollowsItsClients)
{
  const unsigned number = FindFreePort(SOCK_STREAM);
  TCPPort port{io.GetLoop(), number, &listener, handler};
  EXPECT_EQ(port.GetStatus(), PortStatus::Connecting);
  EXPECT_EQ(ErrorOf([&]{ port.Write("x"); }), "Port is closed");

  /* a client connects: its first bytes wait for the driver */
  auto first = ConnectLoopback(number);
  ASSERT_TRUE(WaitUntil([&]{ return port.GetStatus() == PortStatus::Ready; }));
  Send(first, "hello");
  ASSERT_NO_THROW(port.WaitRead(5s));
  ASSERT_TRUE(WaitUntil([&]{
    std::byte buffer[16];
    return port.Read(buffer) > 0;
  }));

  port.StartRxThread();
  Send(first, "$GPRMC\r\n");
  EXPECT_TRUE(handler.WaitFor("$GPRMC\r\n"));
  EXPECT_EQ(port.Write("to first"), 8u);
  EXPECT_EQ(Receive(first, 8), "to first");

  /* a second client takes over; the first one is dropped */
  auto second = ConnectLoopback(number);
  EXPECT_TRUE(WaitPeerClosed(first));
  EXPECT_EQ(port.GetStatus(), PortStatus::Ready);
  EXPECT_EQ(port.Write("to second"), 9u);
  EXPECT_EQ(Receive(second, 9), "to second");
  Send(second, "$GPGGA\r\n");
  EXPECT_TRUE(handler.WaitFor("$GPGGA\r\n"));

  /* the client leaves: waiting for the next one, no error */
  second.Close();
  ASSERT_TRUE(WaitUntil([&]{ return port.GetStatus() == PortStatus::Connecting; }));
  EXPECT_EQ(ErrorOf([&]{ port.Write("x"); }), "Port is closed");

  auto third = ConnectLoopback(number);
  ASSERT_TRUE(WaitUntil([&]{ return port.GetStatus() == PortStatus::Ready; }));
  EXPECT_TRUE(listener.GetErrors().empty());
  EXPECT_GE(listener.GetStateChanges(), 4u);
}

TEST_F(SocketPortTest, PortNumberInUseFailsToBind)
{
  auto occupant = BindLoopback(SOCK_STREAM);
  ASSERT_TRUE(occupant.Listen(1));
  const unsigned number = GetLocalPort(occupant);

  EXPECT_TRUE(ErrorOf([&]{
    TCPPort port{io.GetLoop(), number, &listener, handler};
  }).starts_with("Failed to bind socket: "));

  /* the UDP port sets no address reuse */
  auto udp_occupant = BindLoopback(SOCK_DGRAM);
  const unsigned udp_number = GetLocalPort(udp_occupant);
  EXPECT_TRUE(ErrorOf([&]{
    UDPPort port{io.GetLoop(), udp_number, &listener, handler};
  }).starts_with("Failed to bind socket: "));

  EXPECT_EQ(listener.GetStateChanges(), 0u);
}

TEST_F(SocketPortTest, UDPPortIgnoresEmptyDatagrams)
{
  const unsigned number = FindFreePort(SOCK_DGRAM);
  UDPPort port{io.GetLoop(), number, &listener, handler};
  EXPECT_EQ(port.GetStatus(), PortStatus::Ready);
  port.StartRxThread();

  auto sender = CreateSocket(SOCK_DGRAM);
  SendDatagram(sender, number, "");
  SendDatagram(sender, number, "$PFLAU,0\r\n");
  EXPECT_TRUE(handler.WaitFor("$PFLAU,0\r\n"));
  EXPECT_EQ(port.GetStatus(), PortStatus::Ready);

  SendDatagram(sender, number, "");
  SendDatagram(sender, number, "more\n");
  EXPECT_TRUE(handler.WaitFor("more\n"));
  EXPECT_EQ(port.GetStatus(), PortStatus::Ready);
  EXPECT_EQ(listener.GetStateChanges(), 0u);
  EXPECT_TRUE(listener.GetErrors().empty());

  /* no peer to send to */
  EXPECT_TRUE(ErrorOf([&]{ port.Write("x"); }).starts_with("Failed to send: "));

  EXPECT_EQ(port.GetBaudrate(), 0u);
  EXPECT_TRUE(port.Drain());
}
