#include "NetTracking/SkyLines/SkyLinesProtocol.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "TrackingTestUtil.hpp"

#include <boost/crc.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace SkyLinesTracking;
using TrackingTest::MakeServerPacket;
using TrackingTest::Put16;
using TrackingTest::Put32;
using TrackingTest::Seal;

namespace {

std::string
Hex(std::span<const std::byte> bytes)
{
  std::string s;
  char buffer[3];
  for (const std::byte b : bytes) {
    std::snprintf(buffer, sizeof(buffer), "%02x", unsigned(b));
    s += buffer;
  }
  return s;
}

template<typename T>
std::string
HexAt(const T &packet, std::size_t offset, std::size_t length)
{
  return Hex(std::span<const std::byte>{packet}.subspan(offset, length));
}

std::vector<std::byte>
FromHex(std::string_view hex)
{
  std::vector<std::byte> v;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (hex[i] == ' ') {
      --i;
      continue;
    }
    v.push_back(std::byte(std::stoul(std::string{hex.substr(i, 2)}, nullptr, 16)));
  }
  return v;
}

struct Traffic {
  std::uint32_t pilot_id;
  GeoPoint location;
  int altitude;
  bool altitude_valid;
  unsigned track;
  bool track_valid;
  FlarmId flarm_id;
  unsigned type;
};

struct Recorder : Handler {
  std::vector<Traffic> traffic;
  std::vector<std::pair<std::uint32_t, std::string>> names;
  std::vector<unsigned> acks;
  std::vector<std::pair<AltitudePoint, double>> thermals;
  unsigned waves = 0;

  void OnAck(unsigned id) noexcept override {
    acks.push_back(id);
  }

  void OnTraffic(std::uint32_t pilot_id, std::uint32_t, GeoPoint location,
                 int altitude, bool altitude_valid, unsigned,
                 unsigned track, bool track_valid, FlarmId flarm_id,
                 unsigned type) noexcept override {
    traffic.push_back({pilot_id, location, altitude, altitude_valid, track,
                       track_valid, flarm_id, type});
  }

  void OnUserName(std::uint32_t id, const char *name) noexcept override {
    names.emplace_back(id, name);
  }

  void OnWave(std::uint32_t, GeoPoint, GeoPoint) noexcept override {
    ++waves;
  }

  void OnThermal(std::uint32_t, AltitudePoint bottom, AltitudePoint,
                 double lift) noexcept override {
    thermals.emplace_back(bottom, lift);
  }

  unsigned Calls() const noexcept {
    return unsigned(traffic.size() + names.size() + acks.size() +
                    thermals.size() + waves);
  }
};

std::vector<std::byte>
MakeTrafficResponse(std::initializer_list<std::pair<unsigned, std::uint32_t>> records)
{
  auto p = MakeServerPacket(Type::TRAFFIC_RESPONSE, 24 + 24 * records.size(),
                            unsigned(records.size()));
  std::byte *r = p.data() + 24;
  std::uint32_t pilot = 1;
  for (const auto &[flags, flarm] : records) {
    Put32(r, pilot++);
    const auto location = PackGeoPoint(GeoPoint::FromDegrees(7.5, 51.25));
    std::memcpy(r + 8, location.data(), 8);
    Put16(r + 16, 1234);
    Put16(r + 18, flags);
    Put32(r + 20, flarm);
    r += 24;
  }
  Seal(p);
  return p;
}

} // namespace

TEST(SkyLinesProtocol, CRCOfTheCheckString)
{
  EXPECT_EQ(ComputeCRC("123456789", 9), 0x31C3);
  EXPECT_EQ(ComputeCRC("", 0), 0);

  /* the same as Boost.CRC with the XMODEM parameters over every byte
     value (Boost's crc_xmodem_type is the reflected 0x8408 variant) */
  std::vector<std::uint8_t> bytes(4080);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = std::uint8_t(i * 7 + (i >> 8));
  boost::crc_optimal<16, 0x1021, 0, 0, false, false> boost_crc;
  boost_crc.process_bytes(bytes.data(), bytes.size());
  EXPECT_EQ(ComputeCRC(bytes.data(), bytes.size()), boost_crc.checksum());
}

TEST(SkyLinesProtocol, GoldenThermalRequest)
{
  const auto packet = MakeThermalRequest(0x0123456789ABCDEFULL);
  EXPECT_EQ(Hex(packet), "5df4b67b" "345c" "000c" "0123456789abcdef" "0000000000000000");
}

TEST(SkyLinesProtocol, PacketsCarryHeaderAndValidCRC)
{
  NMEAInfo basic;
  basic.Reset();
  const auto fix = MakeFix(42, basic);
  EXPECT_EQ(HexAt(fix, 0, 4), "5df4b67b");
  EXPECT_EQ(HexAt(fix, 6, 10), "0003000000000000002a");
  /* every value absent: flags, time and fields zero */
  for (std::size_t i = 16; i < fix.size(); ++i)
    EXPECT_EQ(fix[i], std::byte{0}) << i;

  auto copy = fix;
  const unsigned crc = (unsigned(copy[4]) << 8) | unsigned(copy[5]);
  copy[4] = copy[5] = std::byte{0};
  EXPECT_EQ(ComputeCRC(copy.data(), copy.size()), crc);

  const auto request = MakeTrafficRequest(1, true, true, false);
  EXPECT_EQ(HexAt(request, 16, 4), "00000003");
  EXPECT_EQ(HexAt(MakeTrafficRequest(1, false, false, true), 16, 4),
            "00000004");
  EXPECT_EQ(HexAt(MakeUserNameRequest(1, 0xdeadbeef), 16, 8),
            "deadbeef00000000");
}

TEST(SkyLinesProtocol, FixFromFlightData)
{
  NMEAInfo basic;
  basic.Reset();
  basic.time = 3661.5;
  basic.time_available.Update(1);
  basic.location = GeoPoint::FromDegrees(7.5, 51.25);
  basic.location_available.Update(1);
  basic.track = Angle::Degrees(-90.5);
  basic.track_available.Update(1);
  basic.ground_speed = 30.1;
  basic.ground_speed_available.Update(1);
  basic.gps_altitude = 1234.9;
  basic.gps_altitude_available.Update(1);
  basic.netto_vario = -1.5;
  basic.netto_vario_available.Update(1);

  const auto fix = MakeFix(7, basic);
  EXPECT_EQ(HexAt(fix, 16, 8), "00000037" "0037debc");
  /* 51.25 and 7.5 degrees in micro-degrees */
  EXPECT_EQ(HexAt(fix, 24, 8), "030e0350" "007270e0");
  EXPECT_EQ(HexAt(fix, 36, 12),
            "010d" "01e1" "0000" "04d2" "fe80" "0000");
}

TEST(SkyLinesProtocol, LocationPacking)
{
  const auto p = PackGeoPoint({Angle::Radians(3.5), Angle::Radians(1.6)});
  std::uint32_t lat = 0, lon = 0;
  for (int i = 0; i < 4; ++i) {
    lat = (lat << 8) | unsigned(p[i]);
    lon = (lon << 8) | unsigned(p[4 + i]);
  }
  EXPECT_EQ(std::int32_t(lat), 90000000);
  EXPECT_EQ(std::int32_t(lon), -159464771);

  const GeoPoint back = UnpackGeoPoint(p.data());
  EXPECT_NEAR(back.latitude.Degrees(), 90, 1e-6);
  EXPECT_NEAR(back.longitude.Degrees(), -159.464771, 1e-6);
}

TEST(SkyLinesProtocol, AnyChangedByteDropsThePacket)
{
  const auto good = MakeTrafficResponse({{0x4000, 0}});
  {
    Recorder r;
    auto copy = good;
    EXPECT_TRUE(Dispatch(copy, r, 0));
    EXPECT_EQ(r.traffic.size(), 1u);
  }

  for (std::size_t i = 0; i < good.size(); ++i) {
    auto copy = good;
    copy[i] ^= std::byte{0x01};
    Recorder r;
    EXPECT_FALSE(Dispatch(copy, r, 0)) << "byte " << i;
    EXPECT_EQ(r.Calls(), 0u) << "byte " << i;
  }
}

TEST(SkyLinesProtocol, TrafficResponseLength)
{
  auto exact = MakeTrafficResponse({{0x4000, 0}, {0x4000, 0}});
  ASSERT_EQ(exact.size(), 72u);
  Recorder r;
  EXPECT_TRUE(Dispatch(exact, r, 0));
  EXPECT_EQ(r.traffic.size(), 2u);

  auto longer = MakeTrafficResponse({{0x4000, 0}, {0x4000, 0}});
  longer.push_back(std::byte{0});
  Seal(longer);
  Recorder r2;
  EXPECT_FALSE(Dispatch(longer, r2, 0));
  EXPECT_TRUE(r2.traffic.empty());
}

TEST(SkyLinesProtocol, TrafficRecordFlags)
{
  struct Case {
    unsigned flags;
    std::uint32_t flarm;
    bool altitude_valid, track_valid;
    unsigned track, type;
    std::uint32_t id;
  };

  const Case cases[] = {
    /* an old record without the newer fields: altitude always valid */
    {0x0000, 0, true, false, 0, 0, 0},
    /* track 360 is no track; bit 14 clear: no altitude */
    {0x8168, 0, false, false, 0, 0, 0},
    {0xc000 | (9 << 9) | 123, 0x80dd1234, true, true, 123, 9, 0xdd1234},
    /* FLARM id bit set but bit 14 clear: no altitude */
    {0x0000, 0x80000001, false, false, 0, 0, 1},
  };

  for (const auto &c : cases) {
    auto p = MakeTrafficResponse({{c.flags, c.flarm}});
    Recorder r;
    ASSERT_TRUE(Dispatch(p, r, 0));
    ASSERT_EQ(r.traffic.size(), 1u);
    const auto &t = r.traffic.front();
    EXPECT_EQ(t.altitude_valid, c.altitude_valid) << std::hex << c.flags;
    EXPECT_EQ(t.track_valid, c.track_valid) << std::hex << c.flags;
    EXPECT_EQ(t.track, c.track) << std::hex << c.flags;
    EXPECT_EQ(t.type, c.type) << std::hex << c.flags;
    EXPECT_EQ(t.flarm_id.GetValue(), c.id) << std::hex << c.flags;
    EXPECT_EQ(t.altitude, 1234);
    EXPECT_NEAR(t.location.latitude.Degrees(), 51.25, 1e-6);
  }
}

TEST(SkyLinesProtocol, UserNameResponse)
{
  const auto make = [](std::string_view name) {
    auto p = MakeServerPacket(Type::USER_NAME_RESPONSE, 40 + name.size());
    Put32(p.data() + 16, 77);
    p[28] = std::byte(name.size());
    std::memcpy(p.data() + 40, name.data(), name.size());
    Seal(p);
    return p;
  };

  auto good = make("Jürgen");
  Recorder r;
  EXPECT_TRUE(Dispatch(good, r, 0));
  ASSERT_EQ(r.names.size(), 1u);
  EXPECT_EQ(r.names[0].first, 77u);
  EXPECT_EQ(r.names[0].second, "Jürgen");

  auto bad = make("J\xfc" "rgen");
  Recorder r2;
  EXPECT_FALSE(Dispatch(bad, r2, 0));
  EXPECT_TRUE(r2.names.empty());

  /* a length byte that does not match the datagram */
  auto wrong = make("abc");
  wrong.push_back(std::byte{'d'});
  Seal(wrong);
  EXPECT_FALSE(Dispatch(wrong, r2, 0));
}

TEST(SkyLinesProtocol, ThermalResponseAndAck)
{
  auto p = MakeServerPacket(Type::THERMAL_RESPONSE, 24 + 32, 1);
  PackThermal(p.data() + 24, 5, GeoPoint::FromDegrees(7, 51), 800,
              GeoPoint::FromDegrees(7.01, 51.01), 1500, 2.5);
  Seal(p);
  Recorder r;
  EXPECT_TRUE(Dispatch(p, r, 0));
  ASSERT_EQ(r.thermals.size(), 1u);
  EXPECT_EQ(r.thermals[0].first.altitude, 800);
  EXPECT_DOUBLE_EQ(r.thermals[0].second, 2.5);

  auto ack = MakeServerPacket(Type::ACK, 24);
  Put16(ack.data() + 16, 0x1234);
  Seal(ack);
  EXPECT_TRUE(Dispatch(ack, r, 0));
  EXPECT_EQ(r.acks, std::vector<unsigned>{0x1234});
}

TEST(SkyLinesProtocol, OtherTypesAndShortDatagramsAreIgnored)
{
  for (const unsigned type : {1u, 3u, 4u, 6u, 8u, 9u, 11u, 12u}) {
    auto p = MakeServerPacket(Type(type), 48);
    Seal(p);
    Recorder r;
    EXPECT_FALSE(Dispatch(p, r, 0)) << type;
    EXPECT_EQ(r.Calls(), 0u) << type;
  }

  auto tiny = FromHex("5df4b67b0000");
  Recorder r;
  EXPECT_FALSE(Dispatch(tiny, r, 0));
}
