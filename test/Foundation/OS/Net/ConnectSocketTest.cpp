#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Net/ConnectSocket.hpp"
#include "Foundation/OS/Net/TimeoutError.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct RecordingConnectHandler : ConnectSocketHandler {
  EventLoop &loop;
  bool take = true;
  UniqueSocketDescriptor connected;
  unsigned successes = 0, timeouts = 0, errors = 0;
  std::exception_ptr error;

  explicit RecordingConnectHandler(EventLoop &_loop) noexcept :loop(_loop) {}

  void OnSocketConnectSuccess(UniqueSocketDescriptor &&fd) noexcept override {
    ++successes;
    if (take)
      connected = std::move(fd);
    loop.Break();
  }

  void OnSocketConnectTimeout() noexcept override {
    ++timeouts;
    ConnectSocketHandler::OnSocketConnectTimeout();
  }

  void OnSocketConnectError(std::exception_ptr e) noexcept override {
    ++errors;
    error = e;
    loop.Break();
  }
};

struct ConnectFixture : ::testing::Test {
  EventLoop loop;
  FineTimer watchdog{loop, [this]{
    ADD_FAILURE() << "the connect did not finish in time";
    loop.Break();
  }};

  void RunLoop() {
    watchdog.Schedule(20s);
    loop.Run();
    watchdog.Cancel();
  }

  void RunFor(std::chrono::steady_clock::duration d) {
    FineTimer stop{loop, [this]{ loop.Break(); }};
    stop.Schedule(d);
    loop.Run();
  }

  static UniqueSocketDescriptor Listen(int backlog) {
    UniqueSocketDescriptor s;
    if (!s.Create(AF_INET, SOCK_STREAM, 0) ||
        !s.Bind(StaticSocketAddress::IPv4Loopback(0)) ||
        !s.Listen(backlog))
      throw std::system_error(errno, std::generic_category(), "listen");
    return s;
  }
};

/** A local port on which nobody listens. */
unsigned
ClosedPort()
{
  UniqueSocketDescriptor s;
  if (!s.Create(AF_INET, SOCK_STREAM, 0) ||
      !s.Bind(StaticSocketAddress::IPv4Loopback(0)))
    throw std::system_error(errno, std::generic_category(), "bind");
  return s.GetLocalAddress().GetPort();
}

} // namespace

TEST_F(ConnectFixture, RefusedConnectGivesFailedToConnect)
{
  RecordingConnectHandler handler{loop};
  ConnectSocket connect{loop, handler};

  /* the refusal comes either at once or as the pending error */
  if (connect.Connect(StaticSocketAddress::IPv4Loopback(ClosedPort()), 10s))
    RunLoop();

  ASSERT_EQ(handler.errors, 1u);
  EXPECT_EQ(handler.successes, 0u);
  EXPECT_FALSE(connect.IsPending());

  try {
    std::rethrow_exception(handler.error);
  } catch (const std::system_error &e) {
    EXPECT_EQ(e.code().value(), ECONNREFUSED);
    EXPECT_EQ(std::string(e.what()).rfind("Failed to connect: ", 0), 0u)
      << e.what();
  }
}

TEST_F(ConnectFixture, ConnectedSocketGoesToTheHandler)
{
  auto listener = Listen(4);
  const auto address = listener.GetLocalAddress();

  for (const bool take : {true, false}) {
    RecordingConnectHandler handler{loop};
    handler.take = take;
    ConnectSocket connect{loop, handler};
    ASSERT_TRUE(connect.Connect(address, 10s));
    EXPECT_TRUE(connect.IsPending());
    RunLoop();

    ASSERT_EQ(handler.successes, 1u);
    EXPECT_EQ(handler.errors, 0u);
    EXPECT_FALSE(connect.IsPending());

    UniqueSocketDescriptor peer{listener.Accept()};
    ASSERT_TRUE(peer.IsDefined());
    char c;
    if (take) {
      ASSERT_EQ(handler.connected.Write("y", 1), 1);
      ASSERT_EQ(peer.Read(&c, 1), 1);
      EXPECT_EQ(c, 'y');
    } else {
      /* not taken: closed, so the peer sees the end */
      ASSERT_GT(peer.WaitReadable(5000), 0);
      EXPECT_EQ(peer.Read(&c, 1), 0);
    }
  }
}

/* A listener whose queue is full leaves new connects pending. */
struct PendingConnectFixture : ConnectFixture {
  UniqueSocketDescriptor listener;
  std::vector<UniqueSocketDescriptor> fillers;

  void SetUp() override {
    listener = Listen(0);
    const auto address = listener.GetLocalAddress();

    for (unsigned i = 0; i < 16; ++i) {
      UniqueSocketDescriptor c;
      ASSERT_TRUE(c.Create(AF_INET, SOCK_STREAM, 0));
      ASSERT_TRUE(c.SetNonBlocking());
      c.Connect(address);
      const bool done = c.WaitWritable(300) > 0;
      fillers.emplace_back(std::move(c));
      if (!done)
        return;
    }

    GTEST_SKIP() << "this system accepts without limit";
  }
};

TEST_F(PendingConnectFixture, TimeoutReportsConnectTimeout)
{
  RecordingConnectHandler handler{loop};
  ConnectSocket connect{loop, handler};
  ASSERT_TRUE(connect.Connect(listener.GetLocalAddress(), 0ms));
  RunLoop();

  EXPECT_EQ(handler.timeouts, 1u);
  ASSERT_EQ(handler.errors, 1u);
  EXPECT_EQ(handler.successes, 0u);
  EXPECT_FALSE(connect.IsPending());

  try {
    std::rethrow_exception(handler.error);
  } catch (const TimeoutError &e) {
    EXPECT_STREQ(e.what(), "Connect timeout");
  }
}

TEST_F(PendingConnectFixture, NegativeTimeoutNeverFires)
{
  RecordingConnectHandler handler{loop};
  auto connect = std::make_unique<ConnectSocket>(loop, handler);
  ASSERT_TRUE(connect->Connect(listener.GetLocalAddress(), -1ns));

  /* long enough for a coarse timer of 0 ms to have fired */
  RunFor(1200ms);
  EXPECT_EQ(handler.timeouts + handler.errors + handler.successes, 0u);
  EXPECT_TRUE(connect->IsPending());

  /* cancelling closes the socket quietly */
  connect->Cancel();
  EXPECT_FALSE(connect->IsPending());
  connect.reset();
  RunFor(50ms);
  EXPECT_EQ(handler.timeouts + handler.errors + handler.successes, 0u);
}
