#include "NetClient/ConnectionState.hpp"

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
