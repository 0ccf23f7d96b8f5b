#include "TrackingTestUtil.hpp"
#include "NetTracking/SkyLines/SkyLinesGlue.hpp"
#include "NetClient/ConnectionState.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/Net/Cares/Channel.hpp"

#include <cstdlib>
#include <optional>

using namespace TrackingTest;

namespace {

struct NoHandler : SkyLinesTracking::Handler {};

struct SkyLinesGlueTest : ::testing::Test {
  EventLoop loop;
  Cares::Channel channel{loop};
  UdpPeer skylines_peer, cloud_peer;
  NoHandler handler;
  SkyLinesGlue glue{loop, channel, &handler, "127.0.0.1",
                    skylines_peer.GetPort()};
  TrackingSettings settings;
  NMEAInfo basic;
  DerivedInfo calculated;
  bool online = true;

  std::optional<decltype(Net::query_internet_connection)::Scoped> connection;

  void SetUp() override {
    ::unsetenv("ZPL_CLOUD_DEBUG");
    connection.emplace(Net::query_internet_connection, [this]{ return online; });
    Net::ResetInternetConnectionState();

    settings.SetDefaults();
    basic.Reset();
    basic.clock = 1000;
    basic.gps.real = true;
    SetTime(36000);
    basic.location = GeoPoint::FromDegrees(7, 51);
    basic.location_available.Update(basic.clock);
    basic.gps_altitude = 900;
    basic.gps_altitude_available.Update(basic.clock);
    calculated.Reset();
    calculated.flight.flying = true;
  }

  void TearDown() override {
    glue.StopAsync();
    ::unsetenv("ZPL_CLOUD_DEBUG");
    connection.reset();
    Net::ResetInternetConnectionState();
  }

  void SetOnline(bool value) {
    online = value;
    Net::ResetInternetConnectionState();
  }

  void SetTime(double time) {
    basic.time = time;
    basic.time_available.Update(basic.clock);
  }

  void EnableCloud(unsigned port) {
    settings.cloud.enabled = 1;
    settings.cloud.key = 0x0300000000000042ULL;
    settings.cloud.host = "127.0.0.1";
    settings.cloud.port = port;
    glue.SetSettings(settings);
  }

  void EnableSkyLines() {
    settings.skylines.enabled = true;
    settings.skylines.key = 0x1234;
    settings.skylines.interval = 5;
    glue.SetSettings(settings);
    ASSERT_TRUE(RunUntil(loop, [&]{ return glue.GetSkyLinesClient().IsOpen(); }));
  }

  /** The FIX time fields of what @p peer received. */
  static std::vector<std::uint32_t> FixTimes(UdpPeer &peer) {
    std::vector<std::uint32_t> times;
    for (const auto &p : peer.Drain(100ms)) {
      EXPECT_TRUE(HasValidCRC(p));
      if (Get16(p, 6) == 3)
        times.push_back(Get32(p, 20));
    }
    return times;
  }

  static std::vector<unsigned> Types(UdpPeer &peer) {
    std::vector<unsigned> types;
    for (const auto &p : peer.Drain(100ms))
      types.push_back(Get16(p, 6));
    return types;
  }
};

} // namespace

TEST_F(SkyLinesGlueTest, QueueKeepsTheNewestAndDrainsEightPerTick)
{
  EnableSkyLines();

  /* 30 minutes offline at 5 s: 360 fixes, the newest 255 kept */
  SetOnline(false);
  for (unsigned i = 0; i < 360; ++i) {
    SetTime(36000 + 5 * i);
    glue.Tick(basic, calculated);
  }
  EXPECT_EQ(glue.CountQueuedFixes(), 255u);
  EXPECT_TRUE(FixTimes(skylines_peer).empty());

  SetOnline(true);
  std::vector<std::uint32_t> sent;
  unsigned ticks = 0;
  while (glue.CountQueuedFixes() > 0 && ticks < 100) {
    SetTime(36000 + 5 * (360 + ticks++));
    glue.Tick(basic, calculated);
    const auto times = FixTimes(skylines_peer);
    EXPECT_LE(times.size(), 8u);
    sent.insert(sent.end(), times.begin(), times.end());
  }

  EXPECT_EQ(ticks, 32u);
  ASSERT_EQ(sent.size(), 255u);
  EXPECT_EQ(sent.front(), (36000u + 5 * 105) * 1000);
  EXPECT_EQ(sent.back(), (36000u + 5 * 359) * 1000);

  /* only now new fixes again */
  SetTime(36000 + 5 * (360 + ticks));
  glue.Tick(basic, calculated);
  EXPECT_EQ(FixTimes(skylines_peer),
            std::vector<std::uint32_t>{std::uint32_t(basic.time * 1000)});
}

TEST_F(SkyLinesGlueTest, SkyLinesFixIntervalAndFriendsRequest)
{
  settings.skylines.traffic_enabled = true;
  settings.skylines.near_traffic_enabled = true;
  EnableSkyLines();

  glue.Tick(basic, calculated);
  const auto packets = skylines_peer.Drain(100ms);
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(Get16(packets[0], 6), 3u);
  EXPECT_EQ(Get64(packets[0], 8), 0x1234u);
  EXPECT_EQ(Get16(packets[1], 6), 4u);
  /* friends (bits 0 and 1) and nearby traffic (bit 2) */
  EXPECT_EQ(Get32(packets[1], 16), 7u);

  /* the next fix after the 5-s interval, the next request after 60 s */
  SetTime(36004);
  basic.clock += 4;
  glue.Tick(basic, calculated);
  EXPECT_TRUE(FixTimes(skylines_peer).empty());
  SetTime(36005);
  basic.clock += 1;
  glue.Tick(basic, calculated);
  EXPECT_EQ(Types(skylines_peer), std::vector<unsigned>{3});

  /* switched off: the client closes and forgets its key */
  settings.skylines.enabled = false;
  glue.SetSettings(settings);
  EXPECT_FALSE(glue.GetSkyLinesClient().IsBusy());
  EXPECT_EQ(glue.GetSkyLinesClient().GetKey(), 0u);
}

TEST_F(SkyLinesGlueTest, CloudPort)
{
  for (const unsigned port : {0u, 70000u}) {
    EnableCloud(port);
    EXPECT_EQ(glue.GetCloudPort(), 5597u) << port;
  }

  /* a port change reopens to the new port in the same call */
  EnableCloud(skylines_peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return glue.GetCloudClient().IsOpen(); }));
  EnableCloud(cloud_peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return glue.GetCloudClient().IsOpen(); }));
  glue.GetCloudClient().SendThermalRequest();
  EXPECT_TRUE(cloud_peer.Receive());
  EXPECT_TRUE(skylines_peer.Drain(100ms).empty());

  /* undecided is off */
  settings.cloud.enabled = 2;
  glue.SetSettings(settings);
  EXPECT_FALSE(glue.GetCloudClient().IsBusy());
  EXPECT_EQ(glue.GetCloudHost(), "");
}

TEST_F(SkyLinesGlueTest, CloudFixTrafficAndThermalRequests)
{
  EnableCloud(cloud_peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return glue.GetCloudClient().IsOpen(); }));

  glue.Tick(basic, calculated);
  EXPECT_EQ(Types(cloud_peer), (std::vector<unsigned>{3, 4, 12}));

  /* within 60 s nothing more */
  SetTime(36059);
  basic.clock += 59;
  glue.Tick(basic, calculated);
  EXPECT_TRUE(Types(cloud_peer).empty());

  SetTime(36060);
  basic.clock += 1;
  glue.Tick(basic, calculated);
  EXPECT_EQ(Types(cloud_peer), (std::vector<unsigned>{3, 4, 12}));
}

TEST_F(SkyLinesGlueTest, SimulatorGateAndDebugOverride)
{
  EnableCloud(cloud_peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return glue.GetCloudClient().IsOpen(); }));

  basic.gps.real = false;
  glue.Tick(basic, calculated);
  EXPECT_TRUE(Types(cloud_peer).empty());

  ::setenv("ZPL_CLOUD_DEBUG", "1", 1);
  EXPECT_TRUE(SkyLinesTracking::IsCloudDebug());
  glue.Tick(basic, calculated);
  EXPECT_EQ(Types(cloud_peer), (std::vector<unsigned>{3, 4, 12}));

  /* not flying: no fix, but the traffic request all the same */
  calculated.flight.flying = false;
  SetTime(36100);
  basic.clock += 100;
  glue.Tick(basic, calculated);
  EXPECT_EQ(Types(cloud_peer), (std::vector<unsigned>{4, 12}));

  ::setenv("ZPL_CLOUD_DEBUG", "yes", 1);
  EXPECT_FALSE(SkyLinesTracking::IsCloudDebug());
}

TEST_F(SkyLinesGlueTest, Midnight)
{
  EnableCloud(cloud_peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return glue.GetCloudClient().IsOpen(); }));
  settings.cloud.show_traffic = settings.cloud.show_thermals = false;
  glue.SetSettings(settings);

  SetTime(86370);
  glue.Tick(basic, calculated);
  EXPECT_EQ(FixTimes(cloud_peer).size(), 1u);

  /* the time of day restarts: one interval is skipped */
  for (const double t : {10., 69.})  {
    SetTime(t);
    glue.Tick(basic, calculated);
    EXPECT_TRUE(FixTimes(cloud_peer).empty()) << t;
  }

  SetTime(70);
  glue.Tick(basic, calculated);
  EXPECT_EQ(FixTimes(cloud_peer), std::vector<std::uint32_t>{70000});
}

TEST_F(SkyLinesGlueTest, ThermalSubmitThresholds)
{
  EnableCloud(cloud_peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return glue.GetCloudClient().IsOpen(); }));
  settings.cloud.show_traffic = settings.cloud.show_thermals = false;
  glue.SetSettings(settings);

  struct Case {
    double duration, gain, te_gain;
    bool submitted;
  };
  const Case cases[] = {
    {31, 101, 101, true},
    {30, 200, 200, false},
    {60, 100, 200, false},
    {60, 200, 100, false},
  };

  double start = 30000;
  for (const auto &c : cases) {
    auto &ci = calculated.circling;
    ci.circling = false;
    ci.climb_start_time = start;
    ci.climb_start_location = GeoPoint::FromDegrees(7, 51);
    ci.climb_start_altitude = 800;
    ci.climb_start_altitude_te = 810;
    ci.cruise_start_time = start + c.duration;
    ci.cruise_start_location = GeoPoint::FromDegrees(7.01, 51.01);
    ci.cruise_start_altitude = 800 + c.gain;
    ci.cruise_start_altitude_te = 810 + c.te_gain;
    start += 1000;

    glue.Tick(basic, calculated);
    std::vector<std::vector<std::byte>> submits;
    for (auto &p : cloud_peer.Drain(100ms))
      if (Get16(p, 6) == 11)
        submits.push_back(std::move(p));
    ASSERT_EQ(submits.size(), c.submitted ? 1u : 0u) << c.duration;
    if (c.submitted) {
      EXPECT_EQ(submits[0].size(), 48u);
      EXPECT_EQ(Get16(submits[0], 16 + 24), 800u);
      EXPECT_EQ(Get16(submits[0], 16 + 26), 901u);
      /* 101 m in 31 s, times 256 */
      EXPECT_EQ(Get16(submits[0], 16 + 28), 834u);

      /* the same climb is not submitted twice */
      glue.Tick(basic, calculated);
      for (auto &p : cloud_peer.Drain(100ms))
        EXPECT_NE(Get16(p, 6), 11u);
    }
  }
}

TEST(CloudKey, FromTheSystemRandomSource)
{
  const std::uint64_t a = SkyLinesTracking::GenerateCloudKey();
  const std::uint64_t b = SkyLinesTracking::GenerateCloudKey();
  EXPECT_EQ(a >> 56, 3u);
  EXPECT_EQ(b >> 56, 3u);
  EXPECT_NE(a, b);
}
