#include "support/FakeDnsServer.hpp"
#include "Foundation/OS/Event/FineTimer.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Net/Cancellable.hpp"
#include "Foundation/OS/Net/Cares/Channel.hpp"
#include "Foundation/OS/Net/Cares/CaresError.hpp"
#include "Foundation/OS/Net/Cares/CaresHandler.hpp"
#include "Foundation/OS/Net/Cares/SimpleResolver.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <forward_list>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

/**
 * A loop on the test thread with a resolver channel that asks only the
 * fake server on 127.0.0.1.
 */
struct ResolverFixture : ::testing::Test {
  EventLoop loop;
  FakeDnsServer dns{loop};
  Cares::Channel channel{loop};
  FineTimer watchdog{loop, [this]{
    ADD_FAILURE() << "the lookup did not finish in time";
    loop.Break();
  }};

  void SetUp() override {
    /* before any lookup: c-ares's default servers are never asked */
    ASSERT_EQ(ares_set_servers_ports_csv(channel.Get(),
                                         dns.GetServers().c_str()),
              ARES_SUCCESS);

    dns.AddV4("v4only.zeplor.test", {192, 0, 2, 1});
    dns.AddV4("v4only.zeplor.test", {192, 0, 2, 2});
    dns.AddV4("dual.zeplor.test", {198, 51, 100, 7});
    dns.AddV6("dual.zeplor.test",
              {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9});
  }

  void RunLoop(std::chrono::steady_clock::duration timeout = 20s) {
    watchdog.Schedule(timeout);
    loop.Run();
    watchdog.Cancel();
  }

  /** Runs the loop for a while, without a result to wait for. */
  void RunFor(std::chrono::steady_clock::duration d) {
    FineTimer stop{loop, [this]{ loop.Break(); }};
    stop.Schedule(d);
    loop.Run();
  }
};

struct RecordingHandler final : Cares::Handler {
  EventLoop &loop;
  std::vector<std::string> addresses;
  unsigned successes = 0, errors = 0;
  std::exception_ptr error;

  explicit RecordingHandler(EventLoop &_loop) noexcept :loop(_loop) {}

  void OnCaresAddress(SocketAddress address) noexcept override {
    char buffer[INET6_ADDRSTRLEN] = "?";
    if (address.GetFamily() == AF_INET)
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address.GetAddress())->sin_addr,
                buffer, sizeof(buffer));
    else if (address.GetFamily() == AF_INET6)
      inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address.GetAddress())->sin6_addr,
                buffer, sizeof(buffer));
    addresses.emplace_back(buffer);
  }

  void OnCaresSuccess() noexcept override {
    ++successes;
    loop.Break();
  }

  void OnCaresError(std::exception_ptr e) noexcept override {
    ++errors;
    error = e;
    loop.Break();
  }
};

struct RecordingSimpleHandler final : Cares::SimpleHandler {
  EventLoop &loop;
  std::forward_list<AllocatedSocketAddress> addresses;
  unsigned successes = 0, errors = 0;
  std::exception_ptr error;

  explicit RecordingSimpleHandler(EventLoop &_loop) noexcept :loop(_loop) {}

  void OnResolverSuccess(std::forward_list<AllocatedSocketAddress> a) noexcept override {
    ++successes;
    addresses = std::move(a);
    loop.Break();
  }

  void OnResolverError(std::exception_ptr e) noexcept override {
    ++errors;
    error = e;
    loop.Break();
  }
};

} // namespace

TEST_F(ResolverFixture, IPv4OnlyHostGivesItsAddressesAndOneSuccess)
{
  RecordingHandler handler{loop};
  CancellablePointer cancel_ptr;
  channel.Lookup("v4only.zeplor.test", handler, cancel_ptr);
  RunLoop();

  EXPECT_EQ(handler.addresses,
            (std::vector<std::string>{"192.0.2.1", "192.0.2.2"}));
  EXPECT_EQ(handler.successes, 1u);
  EXPECT_EQ(handler.errors, 0u);

  /* both families were asked, IPv6 first */
  ASSERT_GE(dns.query_types.size(), 2u);
  EXPECT_EQ(dns.query_types[0], FakeDnsServer::TYPE_AAAA);
  EXPECT_EQ(dns.query_types[1], FakeDnsServer::TYPE_A);

  /* nothing more arrives later */
  RunFor(100ms);
  EXPECT_EQ(handler.successes, 1u);
}

TEST_F(ResolverFixture, UnknownHostGivesOneErrorAfterBothQueries)
{
  RecordingHandler handler{loop};
  CancellablePointer cancel_ptr;
  channel.Lookup("nosuchhost.zeplor.test", handler, cancel_ptr);
  RunLoop();

  EXPECT_EQ(handler.successes, 0u);
  ASSERT_EQ(handler.errors, 1u);
  EXPECT_TRUE(handler.addresses.empty());
  EXPECT_GE(dns.n_answers, 2u);

  try {
    std::rethrow_exception(handler.error);
  } catch (const Cares::Error &e) {
    EXPECT_EQ(e.GetCode(), ARES_ENOTFOUND);
    EXPECT_EQ(std::string(e.what()),
              std::string("ares_getaddrinfo() failed: ") + ares_strerror(ARES_ENOTFOUND));
  }

  RunFor(100ms);
  EXPECT_EQ(handler.errors, 1u);
}

TEST_F(ResolverFixture, CancelledLookupWithDestroyedHandlerStaysQuiet)
{
  dns.HoldAll(true);

  auto handler = std::make_unique<RecordingHandler>(loop);
  CancellablePointer cancel_ptr;
  channel.Lookup("dual.zeplor.test", *handler, cancel_ptr);

  /* wait until both questions are held */
  for (unsigned i = 0; i < 200 && dns.CountHeld() < 2; ++i)
    RunFor(10ms);
  ASSERT_EQ(dns.CountHeld(), 2u);

  cancel_ptr.Cancel();
  handler.reset();

  /* the answers come, and nobody hears them (ASan would see a call into
     the destroyed handler, LeakSanitizer a request that never freed
     itself) */
  dns.Release();
  RunFor(300ms);
  EXPECT_EQ(dns.n_answers, 2u);
}

TEST_F(ResolverFixture, SimpleResolverAppliesThePortInArrivalOrder)
{
  /* the IPv6 question goes out first, but its answer arrives last */
  dns.SendAAAAAfterA(true);

  RecordingSimpleHandler handler{loop};
  Cares::SimpleResolver resolver{handler, 5597};
  resolver.Start(channel, "dual.zeplor.test");
  EXPECT_TRUE(resolver.IsRunning());
  RunLoop();

  ASSERT_EQ(handler.successes, 1u);
  EXPECT_FALSE(resolver.IsRunning());

  std::vector<AllocatedSocketAddress> list(handler.addresses.begin(),
                                           handler.addresses.end());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].GetFamily(), AF_INET);
  EXPECT_EQ(list[1].GetFamily(), AF_INET6);

  for (const auto &a : list) {
    EXPECT_EQ(a.GetPort(), 5597u);

    /* network byte order: 0x15DD */
    uint16_t raw;
    if (a.GetFamily() == AF_INET)
      raw = reinterpret_cast<const sockaddr_in *>(SocketAddress(a).GetAddress())->sin_port;
    else
      raw = reinterpret_cast<const sockaddr_in6 *>(SocketAddress(a).GetAddress())->sin6_port;
    const auto *bytes = reinterpret_cast<const uint8_t *>(&raw);
    EXPECT_EQ(bytes[0], 0x15);
    EXPECT_EQ(bytes[1], 0xdd);
  }

  const auto &in = *reinterpret_cast<const sockaddr_in *>(SocketAddress(list[0]).GetAddress());
  EXPECT_EQ(ntohl(in.sin_addr.s_addr), 0xc6336407u);
}

TEST_F(ResolverFixture, SimpleResolverReportsTheError)
{
  RecordingSimpleHandler handler{loop};
  Cares::SimpleResolver resolver{handler, 0};
  resolver.Start(channel, "nosuchhost.zeplor.test");
  RunLoop();

  EXPECT_EQ(handler.successes, 0u);
  ASSERT_EQ(handler.errors, 1u);
  EXPECT_THROW(std::rethrow_exception(handler.error), Cares::Error);
  EXPECT_FALSE(resolver.IsRunning());
}

TEST_F(ResolverFixture, DestroyingARunningSimpleResolverCancels)
{
  dns.HoldAll(true);

  RecordingSimpleHandler handler{loop};
  {
    Cares::SimpleResolver resolver{handler, 80};
    resolver.Start(channel, "v4only.zeplor.test");
    for (unsigned i = 0; i < 200 && dns.CountHeld() < 2; ++i)
      RunFor(10ms);
  }

  dns.Release();
  RunFor(300ms);
  EXPECT_EQ(handler.successes, 0u);
  EXPECT_EQ(handler.errors, 0u);
}

TEST_F(ResolverFixture, NumericAddressResolves)
{
  RecordingSimpleHandler handler{loop};
  Cares::SimpleResolver resolver{handler, 4353};
  resolver.Start(channel, "127.0.0.1");
  if (handler.successes == 0 && handler.errors == 0)
    RunLoop();

  ASSERT_EQ(handler.successes, 1u);
  ASSERT_FALSE(handler.addresses.empty());
  const auto &a = handler.addresses.front();
  EXPECT_EQ(a.GetFamily(), AF_INET);
  EXPECT_EQ(a.GetPort(), 4353u);
}

TEST(CaresError, MessageCarriesTheLibraryText)
{
  const Cares::Error e(ARES_ENOTFOUND, "ares_getaddrinfo() failed");
  EXPECT_EQ(e.GetCode(), ARES_ENOTFOUND);
  EXPECT_EQ(std::string(e.what()),
            std::string("ares_getaddrinfo() failed: ") + ares_strerror(ARES_ENOTFOUND));
}

TEST_F(ResolverFixture, DestroyedChannelReportsPendingLookupsAsFailed)
{
  RecordingHandler handler{loop};
  CancellablePointer cancel_ptr;

  {
    Cares::Channel other{loop};
    ASSERT_EQ(ares_set_servers_ports_csv(other.Get(), dns.GetServers().c_str()),
              ARES_SUCCESS);
    dns.HoldAll(true);
    other.Lookup("v4only.zeplor.test", handler, cancel_ptr);
    for (unsigned i = 0; i < 200 && dns.CountHeld() < 2; ++i)
      RunFor(10ms);
    ASSERT_EQ(dns.CountHeld(), 2u);
  }

  EXPECT_EQ(handler.successes, 0u);
  ASSERT_EQ(handler.errors, 1u);
  try {
    std::rethrow_exception(handler.error);
  } catch (const Cares::Error &e) {
    EXPECT_EQ(e.GetCode(), ARES_EDESTRUCTION);
  }

  /* late answers find no socket */
  dns.Release();
  RunFor(50ms);
  EXPECT_EQ(handler.errors, 1u);
}
