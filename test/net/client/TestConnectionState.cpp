#include "net/client/ConnectionState.hpp"
#include "Foundation/OS/DefaultRoute.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

namespace {

struct ConnectionState : ::testing::Test {
  unsigned queries = 0;
  bool connected = true;
  Clock::time_point now = Clock::time_point{} + 1000000s;

  decltype(Net::query_internet_connection)::Scoped query{
    Net::query_internet_connection, [this]{ ++queries; return connected; }};
  decltype(Net::connection_state_clock)::Scoped clock{
    Net::connection_state_clock, [this]{ return now; }};

  void SetUp() override {
    Net::ResetInternetConnectionState();
  }

  void TearDown() override {
    Net::ResetInternetConnectionState();
  }
};

} // namespace

TEST_F(ConnectionState, QueriesAtMostEveryTwoSeconds)
{
  EXPECT_EQ(GetInternetConnectionState(), InternetConnectionState::CONNECTED);
  EXPECT_EQ(queries, 1u);

  connected = false;
  now += 1999ms;
  EXPECT_EQ(GetInternetConnectionState(), InternetConnectionState::CONNECTED);
  EXPECT_EQ(queries, 1u);

  now += 1ms;
  EXPECT_EQ(GetInternetConnectionState(), InternetConnectionState::DISCONNECTED);
  EXPECT_EQ(queries, 2u);
  EXPECT_STREQ(ToString(GetInternetConnectionState()), "Disconnected");
}

TEST_F(ConnectionState, ClockSetBackKeepsTheCachedValue)
{
  const auto first = now;
  GetInternetConnectionState();
  connected = false;

  now = first - 1h;
  EXPECT_EQ(GetInternetConnectionState(), InternetConnectionState::CONNECTED);
  now = first + 1s;
  EXPECT_EQ(GetInternetConnectionState(), InternetConnectionState::CONNECTED);
  EXPECT_EQ(queries, 1u);

  now = first + 2s;
  EXPECT_EQ(GetInternetConnectionState(), InternetConnectionState::DISCONNECTED);
  EXPECT_EQ(queries, 2u);
}

TEST_F(ConnectionState, CallersDuringAQueryGetTheOldValue)
{
  InternetConnectionState inner = InternetConnectionState::ROAMING;
  decltype(Net::query_internet_connection)::Scoped nested{
    Net::query_internet_connection, [&]{
      ++queries;
      /* another caller while this query runs */
      inner = GetInternetConnectionState();
      return true;
    }};

  EXPECT_EQ(GetInternetConnectionState(), InternetConnectionState::CONNECTED);
  EXPECT_EQ(inner, InternetConnectionState::UNKNOWN);
  EXPECT_EQ(queries, 1u);
  EXPECT_STREQ(ToString(InternetConnectionState::UNKNOWN), "Unknown");
  EXPECT_STREQ(ToString(InternetConnectionState::CONNECTED), "Connected");
}

TEST(DefaultRoute, RouteTables)
{
  const std::string v4 =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
    "wlan0\t0002A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
    "eth9\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
    "tun0\t00000000\t00000000\t0201\t0\t0\t50\t00000000\t0\t0\t0\n";
  EXPECT_EQ(ParseIPv4DefaultRoutes(v4), (std::vector<std::string>{"wlan0"}));
  EXPECT_TRUE(ParseIPv4DefaultRoutes("Iface\tDestination\n").empty());

  const std::string v6 =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth0\n"
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
  EXPECT_EQ(ParseIPv6DefaultRoutes(v6), (std::vector<std::string>{"eth0"}));

  /* the loop-back interface never counts */
  EXPECT_FALSE(IsInterfaceUsable("lo"));
  EXPECT_FALSE(IsInterfaceUsable("no-such-if0"));
  EXPECT_FALSE(HasUsableDefaultRoute([](const char *){ return false; }));
}
