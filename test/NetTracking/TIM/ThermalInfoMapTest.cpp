#include "support/LogWatch.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "NetTracking/TIM/TIMGlue.hpp"
#include "NetClient/ConnectionState.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <boost/json.hpp>
#include <optional>

using namespace NetTest;

namespace {

struct TIMGlueTest : LoopFixture {
  FakeHttpServer server;
  TIMGlue glue{curl, "http://127.0.0.1:" + std::to_string(server.GetPort())};
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  NMEAInfo basic;

  std::optional<decltype(Net::query_internet_connection)::Scoped> connection;

  void SetUp() override {
    connection.emplace(Net::query_internet_connection, []{ return true; });
    Net::ResetInternetConnectionState();
    glue.SetClock([this]{ return now; });
    basic.Reset();
    basic.gps.real = true;
    basic.location = GeoPoint::FromDegrees(14.3, 48.27);
    basic.location_available.Update(1);
  }

  void TearDown() override {
    glue.Stop();
    connection.reset();
    Net::ResetInternetConnectionState();
    LoopFixture::TearDown();
  }

  void Answer(std::string body) {
    server.Route("/api/live/thermals/", {.body = std::move(body)});
  }

  void TickAndWait() {
    glue.OnTimer(basic);
    ASSERT_TRUE(RunUntil([&]{ return !glue.IsBusy(); }));
  }
};

} // namespace

TEST_F(TIMGlueTest, RequestAndAnswers)
{
  Answer(R"([{"time":1700000000,"lat":48.3,"lon":14.25,"climbRate":2.5,"x":1},
             {"time":1700000060.0,"lat":48,"lon":14,"climbRate":1}])");
  TickAndWait();
  const auto target = server.LastRequest().target;
  EXPECT_EQ(target, "/api/live/thermals/?maxAge=1&lat=48.270000&lon=14.300000&radius=20");
  auto thermals = glue.GetThermals();
  ASSERT_EQ(thermals.size(), 2u);
  EXPECT_NEAR(thermals[0].location.latitude.Degrees(), 48.3, 1e-9);
  EXPECT_DOUBLE_EQ(thermals[0].climb_rate, 2.5);
  EXPECT_EQ(thermals[1].time.time_since_epoch(), std::chrono::seconds(1700000060));

  /* failures keep the old list */
  struct Case {
    const char *body;
    const char *log;
  };
  const Case failures[] = {
    {R"([{"time":1,"lat":95,"lon":14,"climbRate":1}])", "Invalid location"},
    {R"({"time":1})", "ThermalInfoMap request failed"},
    {R"([{"time":1.5,"lat":48,"lon":14,"climbRate":1}])", "ThermalInfoMap request failed"},
    {R"([{"time":1,"lat":48,"lon":14}])", "ThermalInfoMap request failed"},
    {R"([{"time":1,"lat":48,)", "ThermalInfoMap request failed"},
  };
  for (const auto &f : failures) {
    Answer(f.body);
    now += std::chrono::seconds(60);
    /* the log's lines: in its file, or on standard error while it has none */
    const TestUtil::LogWatch watch;
    testing::internal::CaptureStderr();
    TickAndWait();
    const std::string log = testing::internal::GetCapturedStderr() + watch.Text();
    EXPECT_NE(log.find(f.log), std::string::npos) << f.body << "\n" << log;
    EXPECT_EQ(glue.GetThermals().size(), 2u) << f.body;
  }

  /* an empty array empties it */
  Answer("[]");
  now += std::chrono::seconds(60);
  TickAndWait();
  EXPECT_TRUE(glue.GetThermals().empty());
}

TEST_F(TIMGlueTest, AtMostOneRequestAMinute)
{
  Answer("[]");
  TickAndWait();
  now += std::chrono::seconds(59);
  TickAndWait();
  EXPECT_EQ(server.CountRequests(), 1u);
  now += std::chrono::seconds(1);
  TickAndWait();
  EXPECT_EQ(server.CountRequests(), 2u);

  /* no real fix, no location: nothing */
  now += std::chrono::seconds(60);
  basic.gps.real = false;
  TickAndWait();
  basic.gps.real = true;
  basic.location_available.Clear();
  TickAndWait();
  EXPECT_EQ(server.CountRequests(), 2u);

  glue.Stop();
  glue.Stop();
  basic.location_available.Update(1);
  TickAndWait();
  EXPECT_EQ(server.CountRequests(), 2u);
}
