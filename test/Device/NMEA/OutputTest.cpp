#include "../FakePort.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/Format.hpp"
#include "Device/NMEA/Writer.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

NMEAInfo
MakeInfo(double longitude, double latitude)
{
  NMEAInfo info;
  info.Reset();
  info.clock = 1000;
  info.location = GeoPoint::FromDegrees(longitude, latitude);
  info.location_available.Update(info.clock);
  info.date_time_utc = BrokenDateTime(2024, 2, 12, 12, 34, 56);
  info.time = 12 * 3600 + 34 * 60 + 56;
  info.time_available.Update(info.clock);
  return info;
}

std::string
RMC(const NMEAInfo &info)
{
  char buffer[128];
  EXPECT_TRUE(FormatGPRMC(buffer, sizeof(buffer), info));
  return buffer;
}

std::string
GGA(const NMEAInfo &info)
{
  char buffer[128];
  EXPECT_TRUE(FormatGPGGA(buffer, sizeof(buffer), info));
  return buffer;
}

std::string
GSA(const NMEAInfo &info)
{
  char buffer[128];
  EXPECT_TRUE(FormatGPGSA(buffer, sizeof(buffer), info));
  return buffer;
}

std::vector<std::string>
SplitFields(const std::string &s)
{
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const auto comma = s.find(',', start);
    fields.push_back(s.substr(start, comma - start));
    if (comma == s.npos)
      return fields;
    start = comma + 1;
  }
}

} // namespace

TEST(NmeaOutput, Positions)
{
  const struct {
    double longitude, latitude;
    const char *expected;
  } cases[] = {
    /* the rounding carries into the degrees */
    {11.25, 48 + 59.9999 / 60, "4900.000,N,01115.000,E"},
    /* the equator is north, the prime meridian east */
    {0, 0, "0000.000,N,00000.000,E"},
    {-(123 + 23.6 / 60), -(48 + 52.5838 / 60), "4852.584,S,12323.600,W"},
    {179.99999999, 89.5, "8930.000,N,18000.000,E"},
    {6 + 6.0005 / 60, 52 + 31.0004 / 60, "5231.000,N,00606.001,E"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(RMC(MakeInfo(c.longitude, c.latitude)),
              std::string{"GPRMC,123456.00,A,"} + c.expected + ",,,120224,,");
  }
}

TEST(NmeaOutput, GPRMCAndGPGGA)
{
  NMEAInfo info = MakeInfo(11.25, 48.5);
  info.ground_speed = 10;
  info.ground_speed_available.Update(info.clock);
  info.track = Angle::Degrees(90);
  info.track_available.Update(info.clock);
  info.magnetic_variation = Angle::Degrees(-3.1);
  info.variation_available.Update(info.clock);
  info.gps.fix_quality = 1;
  info.gps.satellites_used = 8;
  info.gps.satellites_used_available.Update(info.clock);
  info.gps.hdop = 0.9;
  info.gps_altitude = 545.4;
  info.gps_altitude_available.Update(info.clock);

  EXPECT_EQ(RMC(info),
            "GPRMC,123456.00,A,4830.000,N,01115.000,E,019.4,090.0,120224,003.1,W");
  EXPECT_EQ(GGA(info),
            "GPGGA,123456.00,4830.000,N,01115.000,E,1,08,0.9,545.400,M,,,,0000");

  info.magnetic_variation = Angle::Degrees(2);
  EXPECT_EQ(RMC(info),
            "GPRMC,123456.00,A,4830.000,N,01115.000,E,019.4,090.0,120224,002.0,E");

  /* values without a stamp stay empty */
  info.ground_speed_available.Clear();
  info.track_available.Clear();
  info.variation_available.Clear();
  info.gps.satellites_used_available.Clear();
  info.gps.hdop = -1;
  info.gps_altitude_available.Clear();
  EXPECT_EQ(RMC(info), "GPRMC,123456.00,A,4830.000,N,01115.000,E,,,120224,,");
  EXPECT_EQ(GGA(info), "GPGGA,123456.00,4830.000,N,01115.000,E,1,00,,,M,,,,0000");

  /* a time without a date */
  static_cast<BrokenDate &>(info.date_time_utc) = BrokenDate::Invalid();
  EXPECT_EQ(RMC(info), "GPRMC,123456.00,A,4830.000,N,01115.000,E,,,,,");

  /* without a time or a position: the empty forms */
  info.time_available.Clear();
  EXPECT_EQ(RMC(info), "GPRMC,,V,,,,,,,,,");
  EXPECT_EQ(GGA(info), "GPGGA,,,,,,,,,,M,,,,");
  info.time_available.Update(info.clock);
  info.location_available.Clear();
  EXPECT_EQ(RMC(info), "GPRMC,,V,,,,,,,,,");
  EXPECT_EQ(GGA(info), "GPGGA,,,,,,,,,,M,,,,");

  /* a buffer that is too small is reported */
  char small[20];
  EXPECT_FALSE(FormatGPRMC(small, sizeof(small), MakeInfo(11, 48)));
  EXPECT_TRUE(FormatGPRMC(small, sizeof(small), NMEAInfo{info}));
}

TEST(NmeaOutput, GPGSA)
{
  NMEAInfo info = MakeInfo(11, 48);
  const int ids[12] = {4, 5, 0, 9, 0, 0, 0, 0, 0, 0, 0, 132};
  std::copy(std::begin(ids), std::end(ids), info.gps.satellite_ids);
  info.gps.satellite_ids_available.Update(info.clock);
  info.gps.pdop = 2.5;
  info.gps.hdop = 1.3;
  info.gps.vdop = 2.1;

  EXPECT_EQ(GSA(info), "GPGSA,A,2,04,05,,09,,,,,,,,132,2.5,1.3,2.1");

  info.gps_altitude = 500;
  info.gps_altitude_available.Update(info.clock);
  info.gps.vdop = -1;
  const std::string s = GSA(info);
  EXPECT_EQ(s, "GPGSA,A,3,04,05,,09,,,,,,,,132,2.5,1.3,");
  /* type, mode, fix, twelve ids and three dilutions */
  EXPECT_EQ(SplitFields(s).size(), 3u + 12u + 3u);

  info.gps.satellite_ids_available.Clear();
  EXPECT_EQ(GSA(info), "GPGSA,A,1,,,,,,,,,,,,,,,");
  EXPECT_EQ(SplitFields(GSA(info)).size(), 3u + 12u + 3u);
}

TEST(NmeaOutput, GPRMB)
{
  const GeoPoint here = GeoPoint::FromDegrees(11, 48);
  const GeoPoint target = GeoPoint::FromDegrees(11.5, 48.25);
  char buffer[128];

  ASSERT_TRUE(FormatGPRMB(buffer, sizeof(buffer), here, target, "Hal,le*1$"));
  auto fields = SplitFields(buffer);
  ASSERT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields[0], "GPRMB");
  EXPECT_EQ(fields[1], "A");
  EXPECT_EQ(fields[5], "Hal_le_1_");
  EXPECT_EQ(fields[6] + "," + fields[7], "4815.000,N");
  EXPECT_EQ(fields[8] + "," + fields[9], "01130.000,E");
  /* 25.085 NM at 53.06° on the ellipsoid */
  EXPECT_EQ(fields[10], "0025.1");
  EXPECT_EQ(fields[11], "53.1");
  EXPECT_EQ(fields[12], "V");

  /* arrived; a long name cut to whole characters within 15 bytes */
  const GeoPoint near = GeoPoint::FromDegrees(11.005, 48);
  ASSERT_TRUE(FormatGPRMB(buffer, sizeof(buffer), here, near,
                          "ABCDEFGHIJKLMN\xc3\xbc"));
  fields = SplitFields(buffer);
  EXPECT_EQ(fields[5], "ABCDEFGHIJKLMN");
  EXPECT_EQ(fields[10], "0000.2");
  EXPECT_EQ(fields[11], "90.0");
  EXPECT_EQ(fields[12], "A");

  /* without a name, neither name nor position */
  ASSERT_TRUE(FormatGPRMB(buffer, sizeof(buffer), here, near, nullptr));
  fields = SplitFields(buffer);
  ASSERT_EQ(fields.size(), 13u);
  for (unsigned i = 2; i <= 9; ++i)
    EXPECT_TRUE(fields[i].empty()) << i;
  EXPECT_EQ(fields[10], "0000.2");

  std::strcpy(buffer, "unchanged");
  EXPECT_FALSE(FormatGPRMB(buffer, sizeof(buffer), GeoPoint::Invalid(), near, "X"));
  EXPECT_FALSE(FormatGPRMB(buffer, sizeof(buffer), here, GeoPoint::Invalid(), "X"));
  EXPECT_STREQ(buffer, "unchanged");
}

TEST(NmeaOutput, PortWriteNMEA)
{
  NullDataHandler handler;
  TestEnvironment env;

  {
    FakePort port(handler);
    PortWriteNMEA(port, "GPRMC,,V,,,,,,,,,", env);
    EXPECT_EQ(port.written, "$GPRMC,,V,,,,,,,,,*31\r\n");
  }

  {
    /* upper-case digits; the port takes little at a time */
    FakePort port(handler);
    port.write_limit = 4;
    PortWriteNMEA(port, "PFLAC,S,ID,DD8F12", env);
    ASSERT_EQ(port.written.size(), 1 + 17 + 5u);
    EXPECT_TRUE(port.written.ends_with("\r\n"));
    const std::string sentence = port.written.substr(0, port.written.size() - 2);
    EXPECT_TRUE(VerifyNmeaChecksum(sentence));
    for (const char ch : sentence.substr(sentence.size() - 2))
      EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) << ch;
  }

  {
    /* a port that takes nothing: the write times out after 1000 ms */
    FakePort port(handler);
    port.write_limit = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(PortWriteNMEA(port, "GPRMC,,V,,,,,,,,,", env), DeviceTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
  }
}

TEST(NmeaOutput, SettingSentence)
{
  NullDataHandler handler;

  FakePort port(handler);
  EXPECT_TRUE(PortWriteSettingSentence(port, "PDVSC,S", "MC", 15));
  EXPECT_EQ(port.write_calls.size(), 3u);
  char expected[64] = "!PDVSC,S,MC,15";
  AppendNmeaChecksum(expected);
  EXPECT_EQ(port.written, std::string{expected} + "\r\n");

  /* a short write is reported */
  FakePort slow(handler);
  slow.write_limit = 4;
  EXPECT_FALSE(PortWriteSettingSentence(slow, "PDVSC,S", "MC", 15));
}
