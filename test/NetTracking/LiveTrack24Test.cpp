#include "support/LogWatch.hpp"
#include "../NetClient/NetTestUtil.hpp"
#include "NetTracking/LiveTrack24/LiveTrack24Client.hpp"
#include "NetClient/ConnectionState.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

#include <map>
#include <string>
#include <optional>

using namespace NetTest;

namespace {

/** The value of @p name in the query of @p target. */
std::string
QueryValue(const std::string &target, const std::string &name)
{
  const std::string key = name + "=";
  for (std::size_t p = target.find('?'); p != std::string::npos;
       p = target.find('&', p)) {
    ++p;
    if (target.compare(p, key.size(), key) == 0) {
      const std::size_t end = target.find('&', p);
      return target.substr(p + key.size(),
                           end == std::string::npos ? end : end - p - key.size());
    }
  }
  return {};
}

struct LiveTrack24Test : LoopFixture {
  FakeHttpServer server;
  LiveTrack24::Client client{&curl};
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  TrackingSettings::LiveTrack24 settings;
  MoreData basic;
  DerivedInfo calculated;

  std::optional<decltype(Net::query_internet_connection)::Scoped> connection;

  void SetUp() override {
    connection.emplace(Net::query_internet_connection, []{ return true; });
    Net::ResetInternetConnectionState();
    client.SetClock([this]{ return now; });

    server.Route("/client.php", {.body = "12345"});
    server.Route("/track.php", {.body = "OK"});

    settings.SetDefaults();
    settings.enabled = true;
    settings.server = ("127.0.0.1:" + std::to_string(server.GetPort())).c_str();
    settings.username = "a&b=c d";
    settings.password = "s3cret";
    client.SetSettings(settings);

    basic.Reset();
    basic.clock = 100;
    basic.gps.real = true;
    basic.time = 36000;
    basic.time_available.Update(basic.clock);
    basic.date_time_utc = BrokenDateTime(2026, 5, 18, 10, 0, 0);
    basic.location = GeoPoint::FromDegrees(14.3, 48.27);
    basic.location_available.Update(basic.clock);
    calculated.Reset();
    calculated.flight.flying = true;
  }

  void TearDown() override {
    client.StopAsync();
    connection.reset();
    Net::ResetInternetConnectionState();
    LoopFixture::TearDown();
  }

  /** One due tick, run to its end. */
  void Tick() {
    now += std::chrono::seconds(settings.interval);
    client.OnTimer(basic, calculated);
    ASSERT_TRUE(RunUntil([&]{ return !client.IsBusy(); }));
  }

  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto &r : server.GetRequests())
      targets.push_back(r.target);
    return targets;
  }

  unsigned Count(std::string_view leolive) const {
    unsigned n = 0;
    for (const auto &t : Targets())
      if (QueryValue(t, "leolive") == leolive)
        ++n;
    return n;
  }
};

} // namespace

TEST_F(LiveTrack24Test, LoginStartPositionAndLanding)
{
  Tick();
  const auto targets = Targets();
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0], "/client.php?op=login&user=a%26b%3Dc%20d&pass=s3cret");
  EXPECT_EQ(QueryValue(targets[1], "leolive"), "2");
  const unsigned sid = std::stoul(QueryValue(targets[1], "sid"));
  EXPECT_EQ(sid & 0xffffff, 12345u);
  EXPECT_NE(sid & 0x80000000u, 0u);
  EXPECT_EQ(QueryValue(targets[1], "user"), "a%26b%3Dc%20d");
  EXPECT_EQ(QueryValue(targets[1], "client"), "Zeplor");
  EXPECT_EQ(QueryValue(targets[1], "vtype"), "8");
  EXPECT_EQ(QueryValue(targets[2], "leolive"), "4");
  EXPECT_EQ(QueryValue(targets[2], "pid"), "2");
  EXPECT_EQ(QueryValue(targets[2], "lat"), "48.270000");
  EXPECT_EQ(QueryValue(targets[2], "tm"),
            std::to_string(BrokenDateTime(2026, 5, 18, 10, 0, 0).ToUnixTime().time_since_epoch() / std::chrono::seconds(1)));

  /* a tick that is not due does nothing */
  client.OnTimer(basic, calculated);
  EXPECT_FALSE(client.IsBusy());
  EXPECT_EQ(server.CountRequests(), 3u);

  Tick();
  EXPECT_EQ(Count("4"), 2u);
  EXPECT_EQ(QueryValue(Targets().back(), "pid"), "3");

  /* the landing ends the session once */
  calculated.flight.flying = false;
  Tick();
  Tick();
  Tick();
  EXPECT_EQ(Count("3"), 1u);
  EXPECT_EQ(QueryValue(Targets().back(), "sid"), std::to_string(sid));
  EXPECT_EQ(client.GetSessionId(), 0u);
}

TEST_F(LiveTrack24Test, FixTimeGoingBackEndsTheSession)
{
  Tick();
  basic.date_time_utc = BrokenDateTime(2026, 5, 18, 9, 58, 59);
  Tick();
  EXPECT_EQ(Count("3"), 1u);
  /* and a new session starts at once */
  EXPECT_EQ(Count("2"), 2u);
  EXPECT_EQ(Count("4"), 2u);
}

TEST_F(LiveTrack24Test, OnlyAPlainServerGetsTheCredentials)
{
  for (const char *server : {"127.0.0.1/x", "u@127.0.0.1", "127.0.0.1?a=b", ""}) {
    auto s = settings;
    s.server = server;
    client.SetSettings(s);
    Tick();
  }
  EXPECT_EQ(server.CountRequests(), 0u);

  EXPECT_TRUE(LiveTrack24::IsPlainServer("www.livetrack24.com"));
  EXPECT_TRUE(LiveTrack24::IsPlainServer("[::1]:8080"));
  EXPECT_FALSE(LiveTrack24::IsPlainServer("host#frag"));
}

TEST_F(LiveTrack24Test, FailuresAreLoggedWithoutURLOrPassword)
{
  server.Route("/client.php", {.status = 500, .body = "oops"});
  /* the log's lines: in its file, or on standard error while it has none */
  const TestUtil::LogWatch watch;
  testing::internal::CaptureStderr();
  Tick();
  server.Route("/client.php", {.body = "12345"});
  server.Route("/track.php", {.body = "NOK : bad user"});
  Tick();
  const std::string log = testing::internal::GetCapturedStderr() + watch.Text();
  EXPECT_NE(log.find("LiveTrack24 error"), std::string::npos) << log;
  EXPECT_NE(log.find("Error from server: bad user"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
  EXPECT_EQ(log.find("client.php"), std::string::npos) << log;
  EXPECT_EQ(log.find("track.php"), std::string::npos) << log;
  EXPECT_EQ(client.GetSessionId(), 0u);
}

TEST_F(LiveTrack24Test, RedirectsAreNotFollowed)
{
  server.Route("/client.php", FakeHttpServer::Response::Redirect(server.Url("/elsewhere")));
  server.Route("/elsewhere", {.body = "999"});
  Tick();
  for (const auto &t : Targets())
    EXPECT_EQ(t.find("/elsewhere"), std::string::npos);
}

TEST(LiveTrack24, Answers)
{
  struct Case {
    const char *body;
    const char *error;
  };
  const Case cases[] = {
    {"OK", nullptr},
    {"OK more", nullptr},
    {"NOK : reason", "Error from server: reason"},
    {"NOK : ", "Error from server"},
    {"", "Error from server"},
    {"nok", "Error from server"},
  };
  for (const auto &c : cases) {
    if (c.error == nullptr) {
      EXPECT_NO_THROW(LiveTrack24::CheckAnswer(c.body)) << c.body;
      continue;
    }
    try {
      LiveTrack24::CheckAnswer(c.body);
      ADD_FAILURE() << c.body;
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }

  EXPECT_EQ(LiveTrack24::GetVehicleTypeCode(0), 8u);
  EXPECT_EQ(LiveTrack24::GetVehicleTypeCode(3), 128u);
  EXPECT_EQ(LiveTrack24::GetVehicleTypeCode(9), 8u);
  EXPECT_EQ(LiveTrack24::MakeSessionId(0x1012345) & 0x80ffffffu, 0x80012345u);
}
