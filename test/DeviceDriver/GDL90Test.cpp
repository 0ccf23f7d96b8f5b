#include "DriverTestUtil.hpp"
#include "DeviceDriver/CRC16.hpp"
#include "DeviceDriver/GDL90.hpp"
#include "FlightData/Profile/Profile.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace DriverTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

/** A traffic or ownship report of 27 bytes. */
Bytes
Report(std::uint32_t address, double lat, double lon, int altitude_ft,
       unsigned knots, int fpm, unsigned track_byte = 64,
       const char *callsign = "D-KXYZ  ", std::uint8_t address_type = 0,
       std::uint8_t emitter = 9)
{
  Bytes p(27, 0);
  p[0] = address_type;
  p[1] = std::uint8_t(address >> 16);
  p[2] = std::uint8_t(address >> 8);
  p[3] = std::uint8_t(address);
  const auto put24 = [&](std::size_t i, double deg) {
    const auto v = std::uint32_t(std::int32_t(std::lround(deg / (180. / (1 << 23)))));
    p[i] = std::uint8_t(v >> 16);
    p[i + 1] = std::uint8_t(v >> 8);
    p[i + 2] = std::uint8_t(v);
  };
  put24(4, lat);
  put24(7, lon);
  const unsigned alt = altitude_ft < -1000 ? 0xFFF : unsigned((altitude_ft + 1000) / 25);
  p[10] = std::uint8_t(alt >> 4);
  p[11] = std::uint8_t(((alt & 0x0F) << 4) | 0x01);
  const unsigned vv = fpm == 0x800 ? 0x800 : unsigned(fpm / 64) & 0xFFF;
  p[13] = std::uint8_t(knots >> 4);
  p[14] = std::uint8_t(((knots & 0x0F) << 4) | (vv >> 8));
  p[15] = std::uint8_t(vv);
  p[16] = std::uint8_t(track_byte);
  p[17] = emitter;
  for (unsigned i = 0; i < 8; ++i)
    p[18 + i] = std::uint8_t(callsign[i]);
  return p;
}

struct GDL90Fixture : DriverFixture {
  GDL90Fixture() :DriverFixture("GDL90") {}

  GDL90Device &Device() {
    return dynamic_cast<GDL90Device &>(*device);
  }

  bool Feed(const Bytes &bytes) {
    return device->DataReceived(std::as_bytes(std::span{bytes}), info);
  }

  bool Send(std::uint8_t id, const Bytes &payload) {
    return Feed(EncodeGDL90Frame(id, payload));
  }
};

} // namespace

TEST(GDL90, HeartbeatFromTheStandard)
{
  const std::uint8_t check[] = {0x00, 0x81, 0x41, 0xDB, 0xD0, 0x08, 0x02};
  EXPECT_EQ(CRC16::GDL90(check), 0x8BB3);

  GDL90Fixture f;
  const Bytes heartbeat{0x7E, 0x00, 0x81, 0x41, 0xDB, 0xD0, 0x08, 0x02,
                        0xB3, 0x8B, 0x7E};
  EXPECT_EQ(EncodeGDL90Frame(0, Bytes{0x81, 0x41, 0xDB, 0xD0, 0x08, 0x02}),
            heartbeat);

  /* split across calls */
  EXPECT_TRUE(f.Feed(Bytes(heartbeat.begin(), heartbeat.begin() + 5)));
  EXPECT_FALSE(f.info.time_available);
  EXPECT_TRUE(f.Feed(Bytes(heartbeat.begin() + 5, heartbeat.end())));
  ASSERT_TRUE(f.info.time_available);
  EXPECT_EQ(f.info.time, 14 * 3600 + 51 * 60 + 7);
  EXPECT_TRUE(f.info.alive);
  EXPECT_GE(f.info.date_time_utc.year, 2024);

  /* without the UTC bit, or past the day: untouched */
  GDL90Fixture g;
  g.Send(0, {0x81, 0x40, 0xDB, 0xD0, 0x08, 0x02});
  EXPECT_FALSE(g.info.time_available);
  g.Send(0, {0x81, 0x81, 0x80, 0x51, 0x08, 0x02});
  EXPECT_FALSE(g.info.time_available);
  g.Send(0, {0x81, 0x81, 0x7F, 0x51, 0x08, 0x02});
  EXPECT_EQ(g.info.time, 86399);

  /* a bad check sequence is skipped */
  GDL90Fixture h;
  auto bad = heartbeat;
  bad[8] ^= 1;
  h.Feed(bad);
  EXPECT_FALSE(h.info.time_available);
  EXPECT_FALSE(h.info.alive);
}

TEST(GDL90, BufferLimit)
{
  GDL90Fixture f;
  Bytes junk(5000, 0x11);
  junk[0] = 0x7E;
  f.Feed(junk);
  EXPECT_EQ(f.Device().GetBufferSize(), GDL90Device::MAX_BUFFER);

  /* the next whole frame still decodes */
  f.Send(0, {0x81, 0x41, 0xDB, 0xD0, 0x08, 0x02});
  EXPECT_TRUE(f.info.time_available);
}

TEST(GDL90, Ownship)
{
  GDL90Fixture f;
  f.Send(10, Report(0xABCDEF, 47.5, 8.25, 3000, 100, 0, 64));
  ASSERT_TRUE(f.info.location_available);
  EXPECT_NEAR(f.info.location.latitude.Degrees(), 47.5, 1e-4);
  EXPECT_NEAR(f.info.location.longitude.Degrees(), 8.25, 1e-4);
  EXPECT_NEAR(f.info.pressure_altitude, 3000 * 0.3048, 0.01);
  EXPECT_NEAR(f.info.ground_speed, 100 * 0.514444, 1e-6);
  EXPECT_NEAR(f.info.track.Degrees(), 90, 1e-6);
  EXPECT_EQ(f.info.gps.fix_quality, 1);
  EXPECT_TRUE(f.info.gps.real);

  /* geometric altitude, above the ellipsoid until the identification */
  f.Send(11, {0x02, 0x58, 0x00, 0x00});
  ASSERT_TRUE(f.info.gps_altitude_available);
  EXPECT_LT(f.info.gps_altitude, 600 * 5 * 0.3048);
  Bytes id(38, 0);
  id[0] = 0;
  id[1] = 1;
  id[37] = 1;
  f.Send(101, id);
  EXPECT_EQ(f.info.device.product, "ForeFlight");
  f.Send(11, {0x02, 0x58, 0x00, 0x00});
  EXPECT_NEAR(f.info.gps_altitude, 600 * 5 * 0.3048, 1e-9);

  /* a latitude out of range is ignored */
  GDL90Fixture g;
  auto r = Report(1, 0, 0, 0, 0, 0);
  r[4] = 0x40;
  r[5] = 0x00;
  r[6] = 0x01;
  g.Send(10, r);
  EXPECT_FALSE(g.info.location_available);
}

TEST(GDL90, Traffic)
{
  GDL90Fixture f;
  f.info.location = GeoPoint{Angle::Degrees(8.25), Angle::Degrees(47.5)};
  f.info.location_available.Update(f.info.clock);
  f.info.ProvidePressureAltitude(1000);

  f.Send(20, Report(0xABCDEF, 47.51, 8.25, 3500, 120, -128, 128,
                    "N1\x01""23   ", 1, 1));
  ASSERT_EQ(f.info.flarm.traffic.count, 1u);
  const auto &t = f.info.flarm.traffic.list[0];
  EXPECT_EQ(t.id.GetValue(), 0xABCDEFu);
  EXPECT_STREQ(t.name.c_str(), "N1 23");
  EXPECT_EQ(t.type, 8);
  EXPECT_EQ(t.source, 1);
  EXPECT_EQ(t.id_type, 1);
  EXPECT_TRUE(t.location_available);
  EXPECT_EQ(t.altitude, std::lround(3500 * 0.3048));
  EXPECT_TRUE(t.altitude_available);
  EXPECT_TRUE(t.track_received);
  EXPECT_NEAR(t.climb_rate, -2 * 0.32512, 1e-9);
  EXPECT_EQ(t.speed, std::uint16_t(120 * 0.514444 * 64));
  EXPECT_TRUE(f.info.flarm.traffic.new_traffic);

  /* the same id updates its entry */
  f.Send(20, Report(0xABCDEF, 47.52, 8.25, 3400, 120, 0x800));
  EXPECT_EQ(f.info.flarm.traffic.count, 1u);
  EXPECT_FALSE(f.info.flarm.traffic.list[0].climb_rate_received);

  /* address 0, too far, too high: dropped */
  f.Send(20, Report(0, 47.51, 8.25, 3500, 120, 0));
  f.Send(20, Report(2, 48.0, 8.25, 3500, 120, 0));
  f.Send(20, Report(3, 47.51, 8.25, 15000, 120, 0));
  EXPECT_EQ(f.info.flarm.traffic.count, 1u);

  /* 89 at most */
  for (unsigned i = 0; i < 100; ++i)
    f.Send(20, Report(0x100 + i, 47.5, 8.25, 3500, 120, 0));
  EXPECT_EQ(f.info.flarm.traffic.count, 89u);
  EXPECT_FALSE(f.info.flarm.traffic.FindTraffic(FlarmId{0x100 + 88}));
  EXPECT_TRUE(f.info.flarm.traffic.FindTraffic(FlarmId{0x100 + 87}));
}

TEST(GDL90, RangeZeroTurnsTheFilterOff)
{
  Profile::GetMap().SetUnsigned("GDL90HorizontalRange", 0);
  GDL90Fixture f;
  Profile::GetMap().Remove("GDL90HorizontalRange");

  f.info.location = GeoPoint{Angle::Degrees(8.25), Angle::Degrees(47.5)};
  f.info.location_available.Update(f.info.clock);
  f.Send(20, Report(2, 49.0, 8.25, 3500, 120, 0));
  EXPECT_EQ(f.info.flarm.traffic.count, 1u);
}

TEST(GDL90, ForeFlightAttitude)
{
  GDL90Fixture f;
  f.Send(101, {0x01, 0x00, 0x64, 0xFF, 0x9C, 0xFF, 0xFF, 0x00, 0x50,
               0xFF, 0xFF});
  EXPECT_TRUE(f.info.attitude.bank_angle_available);
  EXPECT_NEAR(f.info.attitude.bank_angle.Degrees(), 10, 1e-9);
  EXPECT_NEAR(f.info.attitude.pitch_angle.Degrees(), -10, 1e-9);
  EXPECT_FALSE(f.info.attitude.heading_available);
  EXPECT_TRUE(f.info.airspeed_available);
  EXPECT_NEAR(f.info.indicated_airspeed, 80 * 0.514444, 1e-6);
}

TEST(Stratux, TrafficNamesAndLimits)
{
  DriverFixture f{"Stratux"};
  EXPECT_TRUE(f.ParseSentence("PFLAA,0,100,100,50,1,ABC123!N12345678901,0,,30,,8"));
  ASSERT_EQ(f.info.flarm.traffic.count, 1u);
  EXPECT_STREQ(f.info.flarm.traffic.list[0].name.c_str(), "N12345678");

  /* the name stays once given */
  EXPECT_TRUE(f.ParseSentence("PFLAA,0,100,100,50,1,ABC123!OTHER,0,,30,,8"));
  EXPECT_STREQ(f.info.flarm.traffic.list[0].name.c_str(), "N12345678");

  /* beyond the default 20 km: dropped */
  EXPECT_TRUE(f.ParseSentence("PFLAA,0,30000,0,50,1,DEF456!FAR,0,,30,,8"));
  EXPECT_FALSE(f.info.flarm.traffic.FindTraffic(FlarmId{0xDEF456}));
  EXPECT_TRUE(f.ParseSentence("PFLAA,0,100,0,2500,1,DEF457,0,,30,,8"));
  EXPECT_FALSE(f.info.flarm.traffic.FindTraffic(FlarmId{0xDEF457}));

  EXPECT_TRUE(f.ParseSentence("RPYL,100,-50,900,0,0,1000,0"));
  EXPECT_NEAR(f.info.attitude.bank_angle.Degrees(), 10, 1e-9);
  EXPECT_FALSE(f.ParseSentence("GPRMC,1"));
}
