#include "TrackingTestUtil.hpp"
#include "NetTracking/TrackingGlue.hpp"
#include "NetClient/ConnectionState.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/Net/Cares/Channel.hpp"

#include <cstring>
#include <string>
#include <optional>

using namespace TrackingTest;

namespace {

const GeoPoint here = GeoPoint::FromDegrees(7.0, 51.0);
const GeoPoint there = GeoPoint::FromDegrees(7.01, 51.01);

struct TrackingGlueTest : ::testing::Test {
  EventLoop loop;
  Cares::Channel channel{loop};
  UdpPeer peer;
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  TrackingGlue glue{loop, channel, nullptr,
                    TrackingServers{"127.0.0.1", peer.GetPort()}};
  TrackingSettings settings;

  std::optional<decltype(Net::query_internet_connection)::Scoped> connection;

  void SetUp() override {
    connection.emplace(Net::query_internet_connection, []{ return true; });
    Net::ResetInternetConnectionState();
    glue.SetClock([this]{ return now; });

    settings.SetDefaults();
    settings.cloud.enabled = 1;
    settings.cloud.key = 0x0300000000000001ULL;
    settings.cloud.host = "127.0.0.1";
    settings.cloud.port = peer.GetPort();
    glue.SetSettings(settings);
  }

  void TearDown() override {
    glue.StopAsync();
    connection.reset();
    Net::ResetInternetConnectionState();
  }

  static MoreData MakeBasic(std::optional<double> altitude) {
    MoreData basic;
    basic.Reset();
    basic.clock = 1000;
    basic.time = 36000;
    basic.time_available.Update(basic.clock);
    basic.location = here;
    basic.location_available.Update(basic.clock);
    if (altitude) {
      basic.pressure_altitude = *altitude;
      basic.pressure_altitude_available.Update(basic.clock);
    }
    basic.gps.real = true;
    return basic;
  }

  /** A cloud report of @p pilot_id at @p altitude (nothing: none). */
  void Report(std::uint32_t pilot_id, std::optional<int> altitude,
              FlarmId flarm_id = FlarmId(0), unsigned source = 1) {
    glue.OnTraffic(pilot_id, 0, there, altitude.value_or(0),
                   altitude.has_value(), source, 90, true, flarm_id, 1);
  }

  TrafficList Import(const NMEAInfo &basic, TrafficList target = {}) {
    if (target.count > TrafficList::MAX_COUNT)
      target.Clear();
    glue.ImportTraffic(target, basic);
    return target;
  }

  static TrafficList Empty() {
    TrafficList list;
    list.Clear();
    return list;
  }
};

} // namespace

TEST_F(TrackingGlueTest, AltitudeFilter)
{
  struct Case {
    std::optional<double> own;
    std::optional<int> traffic;
    bool kept;
  };
  const Case cases[] = {
    {1000, 6000, true},
    {1000, 6001, false},
    {1000, -4000, true},
    {1000, std::nullopt, false},
    {std::nullopt, 500, false},
    {std::nullopt, std::nullopt, true},
  };

  std::uint32_t pilot = 100;
  for (const auto &c : cases) {
    const MoreData basic = MakeBasic(c.own);
    Import(basic, Empty());
    Report(++pilot, c.traffic);
    const TrafficList merged = Import(basic, Empty());
    const FlarmTraffic *t = merged.FindTraffic(FlarmId(pilot));
    EXPECT_EQ(t != nullptr, c.kept) << pilot;
    if (t != nullptr) {
      EXPECT_EQ(t->source, 9);
      EXPECT_TRUE(t->location_available);
      EXPECT_GT(t->relative_north, 1000);
      EXPECT_GT(t->relative_east, 500);
      if (c.own && c.traffic) {
        EXPECT_EQ(t->relative_altitude, *c.traffic - int(*c.own));
      }
    }
  }
}

TEST_F(TrackingGlueTest, OwnAircraftNeverAppears)
{
  MoreData basic = MakeBasic(1000);
  basic.flarm.identity.available.Update(basic.clock);
  basic.flarm.identity.radio_id = FlarmId(0xdd1234);
  Import(basic, Empty());

  Report(1, 1200, FlarmId(0xdd1234));
  Report(2, 1200, FlarmId(0xdd5678));
  const TrafficList merged = Import(basic, Empty());
  EXPECT_EQ(merged.FindTraffic(FlarmId(0xdd1234)), nullptr);
  ASSERT_NE(merged.FindTraffic(FlarmId(0xdd5678)), nullptr);
  EXPECT_EQ(merged.FindTraffic(FlarmId(0xdd5678))->id_type, 3);

  /* a configured own id as well */
  settings.cloud.own_flarm_ids = ParseFlarmIdList("DD5678");
  glue.SetSettings(settings);
  Report(2, 1200, FlarmId(0xdd5678));
  EXPECT_EQ(Import(basic, Empty()).FindTraffic(FlarmId(0xdd5678)), nullptr);
}

TEST_F(TrackingGlueTest, DeviceRecordWins)
{
  const MoreData basic = MakeBasic(1000);
  Import(basic, Empty());

  TrafficList target = Empty();
  FlarmTraffic &device = *target.AllocateTraffic();
  device.Clear(FlarmId(0xabc));
  device.source = 0;
  device.valid.Update(basic.clock);
  device.relative_north = 42;

  Report(5, 1100, FlarmId(0xabc));
  Report(6, 1100);
  glue.ImportTraffic(target, basic);
  ASSERT_EQ(target.count, 2u);
  const FlarmTraffic *t = target.FindTraffic(FlarmId(0xabc));
  EXPECT_EQ(t->source, 0);
  EXPECT_EQ(t->relative_north, 42);
}

TEST_F(TrackingGlueTest, TrafficExpiresAfter300Seconds)
{
  const MoreData basic = MakeBasic(1000);
  Import(basic, Empty());
  Report(7, 1000);
  EXPECT_EQ(glue.GetPilotId(FlarmId(7)), 7u);

  now += std::chrono::seconds(300);
  EXPECT_NE(Import(basic, Empty()).FindTraffic(FlarmId(7)), nullptr);

  now += std::chrono::seconds(1);
  EXPECT_EQ(Import(basic, Empty()).FindTraffic(FlarmId(7)), nullptr);
  EXPECT_EQ(glue.GetPilotId(FlarmId(7)), 0u);
}

TEST_F(TrackingGlueTest, FullListDropsFurtherRecords)
{
  const MoreData basic = MakeBasic(std::nullopt);
  Import(basic, Empty());
  for (std::uint32_t pilot = 1; pilot <= 90; ++pilot)
    Report(pilot, std::nullopt);

  EXPECT_EQ(glue.GetOnlineTraffic().count, 89u);
  EXPECT_EQ(glue.GetPilotId(FlarmId(90)), 0u);
  EXPECT_EQ(Import(basic, Empty()).count, 89u);
}

TEST_F(TrackingGlueTest, CloudTrafficOnlyWhileEnabledAndShown)
{
  const MoreData basic = MakeBasic(std::nullopt);
  Import(basic, Empty());

  for (const std::uint8_t enabled : {std::uint8_t(2), std::uint8_t(0)}) {
    Report(1, std::nullopt);
    ASSERT_EQ(glue.GetOnlineTraffic().count, 1u);

    /* undecided (2) is off: the settings empty the list, no report is
       taken, the client closes */
    settings.cloud.enabled = enabled;
    glue.SetSettings(settings);
    EXPECT_EQ(glue.GetOnlineTraffic().count, 0u);
    EXPECT_FALSE(glue.GetSkyLinesGlue().GetCloudClient().IsBusy());
    Report(1, std::nullopt);
    EXPECT_EQ(glue.GetOnlineTraffic().count, 0u);

    /* SkyLines traffic is emptied with it */
    Report(2, std::nullopt, FlarmId(0), 0);
    EXPECT_EQ(glue.GetOnlineTraffic().count, 1u);
    glue.SetSettings(settings);
    EXPECT_EQ(glue.GetOnlineTraffic().count, 0u);

    settings.cloud.enabled = 1;
    glue.SetSettings(settings);
  }
}

TEST_F(TrackingGlueTest, NamesSourcesAndNameRequests)
{
  const MoreData basic = MakeBasic(std::nullopt);
  Import(basic, Empty());

  /* the cloud client is open to the peer: unknown names are asked for */
  ASSERT_TRUE(RunUntil(loop, [&]{
    return glue.GetSkyLinesGlue().GetCloudClient().IsOpen();
  }));
  const std::uint32_t ogn = 0xfffffff0;
  Report(ogn, std::nullopt);
  const auto request = peer.Receive();
  ASSERT_TRUE(request);
  EXPECT_TRUE(HasValidCRC(*request));
  EXPECT_EQ(Get16(*request, 6), 6u);
  EXPECT_EQ(Get32(*request, 16), ogn);

  Report(12, std::nullopt, FlarmId(0), 0);
  glue.OnUserName(13, "Anna");
  Report(13, std::nullopt);

  const TrafficList merged = Import(basic, Empty());
  const FlarmTraffic *o = merged.FindTraffic(FlarmId(ogn & 0xffffff));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->source, 7);
  EXPECT_STREQ(o->name.c_str(), "");
  const FlarmTraffic *s = merged.FindTraffic(FlarmId(12));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->source, 8);
  EXPECT_STREQ(s->name.c_str(), "Online tr");
  const FlarmTraffic *a = merged.FindTraffic(FlarmId(13));
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name.c_str(), "Anna");
}

TEST_F(TrackingGlueTest, Lookups)
{
  char buffer[64];
  EXPECT_EQ(glue.GetPilotId(FlarmId(0x123456)), 0u);
  glue.GetUserName(99, buffer);
  EXPECT_STREQ(buffer, "");

  glue.OnUserName(1, std::string(70, 'x').c_str());
  glue.GetUserName(1, buffer);
  EXPECT_EQ(std::string(buffer), std::string(63, 'x'));

  /* "ä" at bytes 63 and 64: cut before it */
  glue.OnUserName(2, (std::string(62, 'y') + "\xc3\xa4" "z").c_str());
  glue.GetUserName(2, buffer);
  EXPECT_EQ(std::string(buffer), std::string(62, 'y'));

  glue.OnUserName(3, "");
  glue.GetUserName(3, buffer);
  EXPECT_STREQ(buffer, "");
}

TEST_F(TrackingGlueTest, WavesAndThermalsKeepTheNewest64)
{
  for (unsigned i = 0; i < 70; ++i) {
    glue.OnWave(i, here, there);
    glue.OnThermal(i, {here, 500}, {there, 1500 + double(i)}, 2);
  }
  const auto waves = glue.GetWaves();
  ASSERT_EQ(waves.size(), 64u);
  EXPECT_EQ(waves.front().time, 6u);
  const auto thermals = glue.GetThermals();
  ASSERT_EQ(thermals.size(), 64u);
  EXPECT_EQ(thermals.back().top.altitude, 1569);
}

TEST_F(TrackingGlueTest, StopIsFinal)
{
  glue.StopAsync();
  glue.StopAsync();
  EXPECT_TRUE(glue.IsStopped());
  EXPECT_FALSE(glue.GetSkyLinesGlue().GetCloudClient().IsBusy());

  /* the main timer goes on until the shutdown stops it */
  DerivedInfo calculated;
  calculated.Reset();
  glue.SetSettings(settings);
  glue.OnTimer(MakeBasic(1000), calculated);
  EXPECT_FALSE(glue.GetSkyLinesGlue().GetCloudClient().IsBusy());
  EXPECT_TRUE(peer.Drain(200ms).empty());
}
