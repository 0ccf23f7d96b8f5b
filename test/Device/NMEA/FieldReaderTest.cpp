#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/NMEA/Hex.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Time/BrokenTime.hpp"
#include "TaskGlide/SpeedVector.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

/* The field under test followed by a marker field: after the read, the
   marker must come next, whether the read failed or not. */
struct Probe {
  std::string line;
  NmeaFieldReader reader;

  explicit Probe(std::string_view fields)
    :line(std::string{fields} + ",NEXT*00"), reader(line.c_str()) {}

  bool NextIsMarker() {
    return reader.ReadView() == "NEXT";
  }
};

} // namespace

TEST(NmeaChecksum, ComputeAndVerify)
{
  const std::string body = "GPGGA,000315,4852.5838,S,12323.6000,W,1,05,1.6,500.0,M,0.0,M,,";
  EXPECT_EQ(NmeaChecksum(body), 0x77);
  EXPECT_EQ(NmeaChecksum("$" + body), 0x77);
  EXPECT_EQ(NmeaChecksum("!" + body), 0x77);
  /* only one leading dollar sign is skipped */
  EXPECT_EQ(NmeaChecksum("$$" + body), 0x77 ^ '$');

  const struct {
    std::string line;
    bool valid;
  } cases[] = {
    {"$" + body + "*77", true},
    {"$GPRMC,000316,A,4852.5552,S,12323.6000,W,97.2,0.0,250504,,,A*4A", true},
    {"$GPRMC,000316,A,4852.5552,S,12323.6000,W,97.2,0.0,250504,,,A*4a", true},
    {"$GPRMC,000316,A,4852.5552,S,12323.6000,W,97.2,0.0,250504,,,A*4B", false},
    {"$" + body + "*77\r", false},
    {"$" + body + "*77 ", false},
    {"$" + body + "*7", false},
    {"$" + body + "*077", false},
    {"$" + body + "*G7", false},
    {"$" + body, false},
    {"$PFLAU,1,0,2,1,0,0,0,0,2939*", false},
    {"", false},
    /* the last asterisk counts */
    {"$A*B*" + std::string{[] {
       char buf[3];
       snprintf(buf, sizeof(buf), "%02X", NmeaChecksum("A*B"));
       return std::string{buf};
     }()}, true},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(VerifyNmeaChecksum(c.line), c.valid);
  }
}

TEST(NmeaChecksum, Append)
{
  char buffer[64] = "$GPRMC,,V,,,,,,,,,";
  AppendNmeaChecksum(buffer);
  EXPECT_STREQ(buffer, "$GPRMC,,V,,,,,,,,,*31");
  EXPECT_TRUE(VerifyNmeaChecksum(buffer));

  /* upper-case digits */
  char buffer2[64] = "PFLAC,R,ID";
  AppendNmeaChecksum(buffer2);
  const char *asterisk = std::strchr(buffer2, '*');
  ASSERT_NE(asterisk, nullptr);
  EXPECT_EQ(std::strlen(asterisk), 3u);
  for (const char *p = asterisk + 1; *p; ++p)
    EXPECT_TRUE((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'F')) << *p;
  EXPECT_TRUE(VerifyNmeaChecksum(buffer2));
}

TEST(NmeaFieldReader, Fields)
{
  {
    NmeaFieldReader r("$GPGSA,A,,3");
    EXPECT_EQ(r.ReadView(), "$GPGSA");
    EXPECT_EQ(r.ReadView(), "A");
    EXPECT_EQ(r.ReadView(), "");
    EXPECT_EQ(r.ReadView(), "3");
    EXPECT_TRUE(r.IsEnd());
    /* beyond the end: empty fields */
    EXPECT_EQ(r.ReadView(), "");
    double d = 7;
    EXPECT_FALSE(r.ReadDouble(d));
    EXPECT_EQ(d, 7);
  }

  {
    /* the checksum is never part of a field */
    NmeaFieldReader r("$PGRMZ,1476,F,2*0E");
    r.Skip(3);
    EXPECT_EQ(r.ReadView(), "2");
    EXPECT_EQ(r.ReadView(), "");
  }

  {
    NmeaFieldReader r("NE,NE,,X,abcdefgh,SAME,same");
    EXPECT_EQ(r.ReadChar(), 0);
    EXPECT_EQ(r.ReadFirstChar(), 'N');
    EXPECT_EQ(r.ReadFirstChar(), 0);
    EXPECT_EQ(r.ReadChar(), 'X');
    char buffer[5];
    r.ReadString(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_TRUE(r.ReadCompare("SAME"));
    EXPECT_FALSE(r.ReadCompare("SAME"));
  }
}

TEST(NmeaFieldReader, Numbers)
{
  const struct {
    const char *field;
    bool ok;
    double value;
  } doubles[] = {
    {"12.5", true, 12.5},
    {" 12.5", true, 12.5},
    {"-3", true, -3},
    {"+3", true, 3},
    {".5", true, 0.5},
    {"5.", true, 5},
    {"1e3", true, 1000},
    {"1E-2", true, 0.01},
    {"", false, 0},
    {"12.5x", false, 0},
    {"12.5 ", false, 0},
    {"-", false, 0},
    {"--1", false, 0},
    {"+-1", false, 0},
    /* nothing that is not a finite decimal number */
    {"nan", false, 0},
    {"NaN", false, 0},
    {"inf", false, 0},
    {"-inf", false, 0},
    {"infinity", false, 0},
    {"1e999", false, 0},
    {"-1e999", false, 0},
    {"0x1p3", false, 0},
    {"0x10", false, 0},
    {"0X1P3", false, 0},
  };

  for (const auto &c : doubles) {
    SCOPED_TRACE(c.field);
    Probe p(c.field);
    double v = -99;
    EXPECT_EQ(p.reader.ReadDouble(v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : -99);
    EXPECT_TRUE(p.NextIsMarker());

    Probe q(c.field);
    EXPECT_EQ(q.reader.ReadDouble(-1.), c.ok ? c.value : -1.);
    EXPECT_TRUE(q.NextIsMarker());
  }

  /* short decimals and long ones are rounded alike, as the C library
     rounds them */
  std::uint64_t seed = 12345;
  for (unsigned i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const double v = static_cast<double>(seed >> 11) / (1u << 20) / 1e3;
    char text[64];
    snprintf(text, sizeof(text), "%.*f", int(i % 19), v);
    double parsed;
    ASSERT_TRUE(ParseNmeaDouble(text, parsed)) << text;
    EXPECT_EQ(parsed, std::strtod(text, nullptr)) << text;
  }

  const struct {
    const char *field;
    bool ok;
    int value;
  } ints[] = {
    {"42", true, 42},
    {"-42", true, -42},
    {" 7", true, 7},
    {"+7", true, 7},
    {"-2147483648", true, -2147483647 - 1},
    {"2147483648", false, 0},
    {"1.5", false, 0},
    {"", false, 0},
    {"0x10", false, 0},
  };

  for (const auto &c : ints) {
    SCOPED_TRACE(c.field);
    Probe p(c.field);
    int v = -99;
    EXPECT_EQ(p.reader.ReadInt(v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : -99);
    EXPECT_TRUE(p.NextIsMarker());
  }

  const struct {
    const char *field;
    bool ok;
    unsigned value;
  } unsigneds[] = {
    {"42", true, 42},
    {"4294967295", true, 4294967295u},
    {"4294967296", false, 0},
    /* a minus would wrap around */
    {"-1", false, 0},
    {"", false, 0},
  };

  for (const auto &c : unsigneds) {
    SCOPED_TRACE(c.field);
    Probe p(c.field);
    unsigned v = 99;
    EXPECT_EQ(p.reader.ReadUnsigned(v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 99);
    EXPECT_TRUE(p.NextIsMarker());
  }

  const struct {
    const char *field;
    bool ok;
    unsigned value;
  } hexes[] = {
    {"ff", true, 0xff},
    {"DD8F12", true, 0xdd8f12},
    {"0x1F", true, 0x1f},
    {"g", false, 0},
    {"-1", false, 0},
    {"", false, 0},
  };

  for (const auto &c : hexes) {
    SCOPED_TRACE(c.field);
    Probe p(c.field);
    EXPECT_EQ(p.reader.ReadHex(7u), c.ok ? c.value : 7u);
    EXPECT_TRUE(p.NextIsMarker());
  }
}

TEST(NmeaFieldReader, UnitsAndBearings)
{
  {
    NmeaFieldReader r("12.5,M,12.5,K,x,M");
    double v = 0;
    EXPECT_TRUE(r.ReadChecked(v, "M"));
    EXPECT_EQ(v, 12.5);
    v = 0;
    EXPECT_FALSE(r.ReadChecked(v, "M"));
    EXPECT_FALSE(r.ReadChecked(v, "M"));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(r.IsEnd());
  }

  {
    NmeaFieldReader r("1000,F,1000,f,500,M,500,,,F,nan,M,NEXT");
    double v;
    ASSERT_TRUE(r.ReadAltitude(v));
    EXPECT_NEAR(v, 304.8, 1e-6);
    ASSERT_TRUE(r.ReadAltitude(v));
    EXPECT_NEAR(v, 304.8, 1e-6);
    ASSERT_TRUE(r.ReadAltitude(v));
    EXPECT_EQ(v, 500);
    ASSERT_TRUE(r.ReadAltitude(v));
    EXPECT_EQ(v, 500);
    /* a missing or bad number still consumes the unit */
    EXPECT_FALSE(r.ReadAltitude(v));
    EXPECT_FALSE(r.ReadAltitude(v));
    EXPECT_EQ(v, 500);
    EXPECT_EQ(r.ReadView(), "NEXT");
  }

  const struct {
    const char *field;
    bool ok;
    double degrees;
  } bearings[] = {
    {"0", true, 0},
    {"90", true, 90},
    {"360.5", true, 0.5},
    {"-0.5", true, 359.5},
    {"360.99", true, 0.99},
    {"361", false, 0},
    {"-1", false, 0},
    {"nan", false, 0},
    {"", false, 0},
  };

  for (const auto &c : bearings) {
    SCOPED_TRACE(c.field);
    Probe p(c.field);
    Angle a = Angle::Degrees(-5);
    EXPECT_EQ(p.reader.ReadBearing(a), c.ok);
    if (c.ok)
      EXPECT_NEAR(a.Degrees(), c.degrees, 1e-9);
    else
      EXPECT_NEAR(a.Degrees(), -5, 1e-9);
    EXPECT_TRUE(p.NextIsMarker());
  }

  {
    NmeaFieldReader r("90,36,90,2000,361,36,36,270,NEXT");
    SpeedVector v;
    ASSERT_TRUE(r.ReadBearingAndSpeed(v));
    EXPECT_NEAR(v.bearing.Degrees(), 90, 1e-9);
    EXPECT_NEAR(v.norm, 10, 1e-9);
    v = SpeedVector::Zero();
    EXPECT_FALSE(r.ReadBearingAndSpeed(v));
    EXPECT_FALSE(r.ReadBearingAndSpeed(v));
    EXPECT_EQ(v, SpeedVector::Zero());
    ASSERT_TRUE(r.ReadSpeedAndBearing(v));
    EXPECT_NEAR(v.bearing.Degrees(), 270, 1e-9);
    EXPECT_NEAR(v.norm, 10, 1e-9);
    EXPECT_EQ(r.ReadView(), "NEXT");
  }
}

TEST(NmeaFieldReader, GeoAngle)
{
  const struct {
    const char *field;
    bool ok;
    double degrees;
  } cases[] = {
    {"4807.038", true, 48 + 7.038 / 60},
    {"00000.000", true, 0},
    {"12345.6", true, 123 + 45.6 / 60},
    {"18000.000", true, 180},
    {"4807.", true, 48 + 7. / 60},
    {"0759.9999", true, 7 + 59.9999 / 60},
    /* fewer than three characters before the point */
    {"07.5", false, 0},
    {"4860.000", false, 0},
    {"18100.000", false, 0},
    {"4807", false, 0},
    {"48a7.0", false, 0},
    {"4-1.5", false, 0},
    {"4807.0x", false, 0},
    {"48nan", false, 0},
    {"", false, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    Probe p(c.field);
    Angle a = Angle::Degrees(-5);
    EXPECT_EQ(p.reader.ReadGeoAngle(a), c.ok);
    EXPECT_NEAR(a.Degrees(), c.ok ? c.degrees : -5, 1e-9);
    EXPECT_TRUE(p.NextIsMarker());
  }
}

TEST(NmeaFieldReader, GeoPoint)
{
  const struct {
    const char *fields;
    bool ok;
    double latitude, longitude;
  } cases[] = {
    {"4807.038,N,01131.000,E", true, 48 + 7.038 / 60, 11 + 31. / 60},
    {"4852.5838,S,12323.6000,W", true, -(48 + 52.5838 / 60), -(123 + 23.6 / 60)},
    {"0000.000,N,00000.000,E", true, 0, 0},
    {"4807.038,X,01131.000,E", false, 0, 0},
    {"4807.038,N,01131.000,", false, 0, 0},
    {"4807.038,n,01131.000,E", false, 0, 0},
    {",N,01131.000,E", false, 0, 0},
    /* beyond the poles and the date line */
    {"9100.000,N,01131.000,E", false, 0, 0},
    {"9000.000,N,18000.000,W", true, 90, -180},
    {"4807.038,N,18030.000,E", false, 0, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.fields);
    Probe p(c.fields);
    GeoPoint g = GeoPoint::Invalid();
    EXPECT_EQ(p.reader.ReadGeoPoint(g), c.ok);
    if (c.ok) {
      EXPECT_NEAR(g.latitude.Degrees(), c.latitude, 1e-9);
      EXPECT_NEAR(g.longitude.Degrees(), c.longitude, 1e-9);
    } else
      EXPECT_FALSE(g.IsValid());
    EXPECT_TRUE(p.NextIsMarker());
  }
}

TEST(NmeaFieldReader, TimeAndDate)
{
  const struct {
    const char *field;
    bool ok;
    unsigned hour, minute, second;
    double seconds;
  } times[] = {
    {"235959.99", true, 23, 59, 59, 86399.99},
    {"000000", true, 0, 0, 0, 0},
    {"123456.5", true, 12, 34, 56, 45296.5},
    {"151633.00", true, 15, 16, 33, 54993},
    {"240000", false, 0, 0, 0, 0},
    {"235960", false, 0, 0, 0, 0},
    {"236000", false, 0, 0, 0, 0},
    {"-1", false, 0, 0, 0, 0},
    {"nan", false, 0, 0, 0, 0},
    {"", false, 0, 0, 0, 0},
  };

  for (const auto &c : times) {
    SCOPED_TRACE(c.field);
    Probe p(c.field);
    BrokenTime t{1, 2, 3};
    double s = -1;
    EXPECT_EQ(p.reader.ReadTime(t, s), c.ok);
    if (c.ok) {
      EXPECT_EQ(t, BrokenTime(c.hour, c.minute, c.second));
      EXPECT_NEAR(s, c.seconds, 1e-6);
    } else {
      EXPECT_EQ(t, BrokenTime(1, 2, 3));
      EXPECT_EQ(s, -1);
    }
    EXPECT_TRUE(p.NextIsMarker());
  }

  const struct {
    const char *field;
    bool ok;
    unsigned year, month, day;
  } dates[] = {
    /* accepted although that day does not exist */
    {"290223", true, 2023, 2, 29},
    {"250504", true, 2004, 5, 25},
    {"311299", true, 2099, 12, 31},
    {"010100", true, 2000, 1, 1},
    {"011323", false, 0, 0, 0},
    {"010023", false, 0, 0, 0},
    {"000123", false, 0, 0, 0},
    {"320123", false, 0, 0, 0},
    {"29022", false, 0, 0, 0},
    {"2902230", false, 0, 0, 0},
    {"29022a", false, 0, 0, 0},
    {"+10123", false, 0, 0, 0},
  };

  for (const auto &c : dates) {
    SCOPED_TRACE(c.field);
    Probe p(c.field);
    BrokenDate d = BrokenDate::Invalid();
    EXPECT_EQ(p.reader.ReadDate(d), c.ok);
    if (c.ok) {
      EXPECT_EQ(d, BrokenDate(c.year, c.month, c.day));
      EXPECT_LT(d.day_of_week, 0);
    } else
      EXPECT_EQ(d, BrokenDate::Invalid());
    EXPECT_TRUE(p.NextIsMarker());
  }
}

TEST(NmeaHex, ParseHexUnsignedAndString)
{
  EXPECT_EQ(ParseHexUnsigned("DD8F12"), 0xdd8f12u);
  EXPECT_EQ(ParseHexUnsigned(" 0x1f"), 0x1fu);
  EXPECT_EQ(ParseHexUnsigned("12zz"), 0x12u);
  EXPECT_EQ(ParseHexUnsigned(""), 0u);
  EXPECT_EQ(ParseHexUnsigned("zz"), 0u);
  EXPECT_EQ(ParseHexUnsigned("123456789"), 0xffffffffu);

  EXPECT_EQ(ParseHexString("48656c6C6f"), "Hello");
  EXPECT_EQ(ParseHexString(""), "");

  try {
    ParseHexString("abc");
    FAIL();
  } catch (const std::invalid_argument &e) {
    EXPECT_STREQ(e.what(), "Hex string has wrong length.");
  }

  try {
    ParseHexString("4z");
    FAIL();
  } catch (const std::invalid_argument &e) {
    EXPECT_STREQ(e.what(), "Invalid hex character encountered.");
  }
}
