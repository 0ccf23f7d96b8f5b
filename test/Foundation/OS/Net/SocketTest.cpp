#include "Foundation/OS/Net/SocketAddress.hpp"
#include "Foundation/OS/Net/SocketDescriptor.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

TEST(SocketDescriptor, CloseOfAnUndefinedSocketReturnsMinusOne)
{
  SocketDescriptor s;
  EXPECT_FALSE(s.IsDefined());
  EXPECT_EQ(s.Close(), -1);
  s.CloseIfOpen();
  EXPECT_FALSE(s.IsDefined());

  ASSERT_TRUE(s.Create(AF_INET, SOCK_STREAM, 0));
  EXPECT_TRUE(s.IsDefined());
  /* created close-on-exec */
  EXPECT_NE(fcntl(s.Get(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(s.Close(), 0);
  EXPECT_FALSE(s.IsDefined());
}

TEST(SocketDescriptor, LoopbackConnectionAndSendToAClosedPeer)
{
  UniqueSocketDescriptor listener;
  ASSERT_TRUE(listener.Create(AF_INET, SOCK_STREAM, 0));
  ASSERT_TRUE(listener.SetReuseAddress(true));
  ASSERT_TRUE(listener.Bind(StaticSocketAddress::IPv4Loopback(0)));
  ASSERT_TRUE(listener.Listen(1));

  const auto local = listener.GetLocalAddress();
  EXPECT_EQ(local.GetFamily(), AF_INET);
  ASSERT_NE(local.GetPort(), 0u);
  EXPECT_TRUE(listener.IsStream());

  UniqueSocketDescriptor client;
  ASSERT_TRUE(client.Create(AF_INET, SOCK_STREAM, 0));
  ASSERT_TRUE(client.Connect(local));
  ASSERT_TRUE(client.SetSendTimeout(std::chrono::milliseconds{1000}));

  UniqueSocketDescriptor server{listener.AcceptNonBlock()};
  ASSERT_TRUE(server.IsDefined());
  EXPECT_TRUE(SocketAddress(server.GetPeerAddress()) ==
              SocketAddress(client.GetLocalAddress()));

  ASSERT_EQ(client.Write("abc", 3), 3);
  ASSERT_GT(server.WaitReadable(5000), 0);
  char buffer[8];
  ASSERT_EQ(server.Read(buffer, sizeof(buffer)), 3);
  EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);

  /* nothing more: a non-blocking read fails at once */
  EXPECT_LT(server.Read(buffer, sizeof(buffer)), 0);
  EXPECT_EQ(server.WaitReadable(0), 0);

  /* a send to a closed peer fails with an error instead of a signal */
  server.Close();
  ASSERT_GT(client.WaitReadable(5000), 0);
  ssize_t result = 0;
  for (unsigned i = 0; i < 100 && result >= 0; ++i)
    result = client.Write("x", 1);
  EXPECT_LT(result, 0);
  EXPECT_EQ(errno, EPIPE);
}

TEST(SocketDescriptor, FailedQueries)
{
  SocketDescriptor s;
  const auto a = s.GetLocalAddress();
  EXPECT_EQ(a.GetFamily(), AF_UNSPEC);
  EXPECT_EQ(a.GetSize(), 2u);
  EXPECT_EQ(s.GetPeerAddress().GetFamily(), AF_UNSPEC);
  EXPECT_EQ(s.GetIntOption(SOL_SOCKET, SO_TYPE, 42), 42);
  EXPECT_EQ(s.GetError(), EBADF);
  EXPECT_FALSE(s.Accept().IsDefined());
}

TEST(SocketAddress, SetPortWritesNetworkByteOrder)
{
  struct Case {
    StaticSocketAddress address;
    int family;
  };

  for (const auto &c : {Case{StaticSocketAddress::IPv4Loopback(1), AF_INET},
                        Case{StaticSocketAddress::IPv6Loopback(1), AF_INET6}}) {
    AllocatedSocketAddress a{c.address};
    ASSERT_EQ(a.GetFamily(), c.family);
    ASSERT_TRUE(a.SetPort(5597));
    EXPECT_EQ(a.GetPort(), 5597u);

    const auto *raw = reinterpret_cast<const uint8_t *>(SocketAddress(a).GetAddress());
    /* sin_port and sin6_port sit right after the family */
    EXPECT_EQ(raw[2], 0x15);
    EXPECT_EQ(raw[3], 0xdd);
  }

  /* other families and empty addresses stay as they are */
  struct sockaddr unix_address{};
  unix_address.sa_family = AF_UNIX;
  AllocatedSocketAddress u{SocketAddress{&unix_address, sizeof(unix_address)}};
  EXPECT_FALSE(u.SetPort(80));
  EXPECT_EQ(std::memcmp(SocketAddress(u).GetAddress(), &unix_address, sizeof(unix_address)), 0);

  AllocatedSocketAddress empty;
  EXPECT_FALSE(empty.SetPort(80));
  EXPECT_TRUE(empty.IsNull());
}

TEST(SocketAddress, CopyAssignAndCompare)
{
  const auto v4 = StaticSocketAddress::IPv4Loopback(80);
  const auto v6 = StaticSocketAddress::IPv6Loopback(80);

  AllocatedSocketAddress a{v4};
  AllocatedSocketAddress b{v4};
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetSize(), socklen_t(sizeof(sockaddr_in)));

  b.SetPort(81);
  EXPECT_FALSE(a == b);

  /* a different size reallocates */
  b = SocketAddress(v6);
  EXPECT_EQ(b.GetFamily(), AF_INET6);
  EXPECT_EQ(b.GetSize(), socklen_t(sizeof(sockaddr_in6)));
  EXPECT_TRUE(SocketAddress(b) == SocketAddress(v6));

  /* an empty address frees the copy */
  b = SocketAddress{};
  EXPECT_TRUE(b.IsNull());
  EXPECT_EQ(b.GetSize(), 0u);

  AllocatedSocketAddress moved{std::move(a)};
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(moved.GetPort(), 80u);
}
