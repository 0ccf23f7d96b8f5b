#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Formatter/UTM.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

std::string
Latitude(double degrees, CoordinateFormat format)
{
  char buffer[64];
  EXPECT_TRUE(FormatLatitude(Angle::Degrees(degrees), buffer, sizeof(buffer), format));
  return buffer;
}

std::string
Longitude(double degrees, CoordinateFormat format)
{
  char buffer[64];
  EXPECT_TRUE(FormatLongitude(Angle::Degrees(degrees), buffer, sizeof(buffer), format));
  return buffer;
}

} // namespace

TEST(GeoPointFormatter, Formats)
{
  using F = CoordinateFormat;
  struct Case {
    double degrees;
    F format;
    const char *latitude, *longitude;
  } cases[] = {
    {47.5, F::DDMMSS, "47°30'00\" N", "047°30'00\" E"},
    {-47.5, F::DDMMSS, "47°30'00\" S", "047°30'00\" W"},
    {7.25, F::DDMMSS, "07°15'00\" N", "007°15'00\" E"},
    {47.999999, F::DDMMSS, "48°00'00\" N", "048°00'00\" E"},
    {47.5, F::DDMMSS_S, "47°30'00.0\" N", "047°30'00.0\" E"},
    {47.50175, F::DDMMSS_S, "47°30'06.3\" N", "047°30'06.3\" E"},
    {-7.25, F::DDMM_MMM, "07°15.000' S", "007°15.000' W"},
    {47.51234, F::DDMM_MMM, "47°30.740' N", "047°30.740' E"},
    {47.5, F::DD_DDDDD, "47.50000° N", "047.50000° E"},
    {-7.123456, F::DD_DDDDD, "07.12346° S", "007.12346° W"},
    {179.9999999, F::DD_DDDDD, "180.00000° N", "180.00000° E"},
  };

  for (const auto &c : cases) {
    EXPECT_EQ(Latitude(c.degrees, c.format), c.latitude);
    EXPECT_EQ(Longitude(c.degrees, c.format), c.longitude);
  }
}

/* Just below a full minute (or degree) the rounded seconds and minutes
   carry over instead of printing 60. */
TEST(GeoPointFormatter, RoundingCarriesIntoMinutesAndDegrees)
{
  using F = CoordinateFormat;
  struct Case {
    double degrees;
    F format;
    const char *expected;
  } cases[] = {
    // 59.99 seconds
    {47 + 29 / 60. + 59.99 / 3600, F::DDMMSS, "47°30'00\" N"},
    {47 + 29 / 60. + 59.99 / 3600, F::DDMMSS_S, "47°30'00.0\" N"},
    {47 + 29 / 60. + 59.94 / 3600, F::DDMMSS_S, "47°29'59.9\" N"},
    // 59.9999 minutes
    {47 + 59.9999 / 60, F::DDMM_MMM, "48°00.000' N"},
    {47 + 59.9994 / 60, F::DDMM_MMM, "47°59.999' N"},
    {47 + 59 / 60. + 59.96 / 3600, F::DDMMSS_S, "48°00'00.0\" N"},
    {89.9999999, F::DDMMSS, "90°00'00\" N"},
  };

  for (const auto &c : cases)
    EXPECT_EQ(Latitude(c.degrees, c.format), c.expected) << c.degrees;

  // never 60 anywhere over a fine sweep of values
  for (int i = 0; i < 200000; ++i) {
    const double degrees = 10 + i * 1.3e-6;
    for (auto format : {F::DDMMSS, F::DDMMSS_S, F::DDMM_MMM}) {
      const std::string text = Latitude(degrees, format);
      EXPECT_EQ(text.find("'60"), std::string::npos) << text;
      EXPECT_EQ(text.find("°60"), std::string::npos) << text;
      if (::testing::Test::HasFailure())
        return;
    }
  }
}

TEST(GeoPointFormatter, GeoPointAndErrors)
{
  const GeoPoint p = GeoPoint::FromDegrees(7.25, 47.5);
  char buffer[64];

  EXPECT_EQ(FormatGeoPoint(p, buffer, sizeof(buffer), CoordinateFormat::DDMMSS),
            buffer);
  EXPECT_STREQ(buffer, "47°30'00\" N 007°15'00\" E");
  EXPECT_NE(FormatGeoPoint(p, buffer, sizeof(buffer), CoordinateFormat::DD_DDDDD, '\n'),
            nullptr);
  EXPECT_STREQ(buffer, "47.50000° N\n007.25000° E");

  SetUserCoordinateFormat(CoordinateFormat::DDMM_MMM);
  EXPECT_NE(FormatUserGeoPoint(p, buffer, sizeof(buffer)), nullptr);
  EXPECT_STREQ(buffer, "47°30.000' N 007°15.000' E");
  SetUserCoordinateFormat(CoordinateFormat::DDMMSS);

  // UTM has no latitude of its own
  strcpy(buffer, "junk");
  EXPECT_FALSE(FormatLatitude(p.latitude, buffer, sizeof(buffer), CoordinateFormat::UTM));
  EXPECT_STREQ(buffer, "");

  // an unknown format writes an empty text, never leaves the buffer undefined
  strcpy(buffer, "junk");
  EXPECT_TRUE(FormatLatitude(p.latitude, buffer, sizeof(buffer), CoordinateFormat(7)));
  EXPECT_STREQ(buffer, "");
  strcpy(buffer, "junk");
  EXPECT_EQ(FormatGeoPoint(p, buffer, sizeof(buffer), CoordinateFormat(7)), buffer);
  EXPECT_STREQ(buffer, " ");

  // not a number
  EXPECT_FALSE(FormatLatitude(Angle::Radians(std::nan("")), buffer, sizeof(buffer),
                              CoordinateFormat::DDMMSS));
  EXPECT_EQ(FormatGeoPoint(GeoPoint(Angle::Radians(std::nan("")), p.latitude),
                           buffer, sizeof(buffer), CoordinateFormat::DDMMSS), nullptr);

  // a short buffer is cut at whole characters, the longitude left out
  char small[12];
  EXPECT_EQ(FormatGeoPoint(p, small, sizeof(small), CoordinateFormat::DDMMSS), small);
  EXPECT_STREQ(small, "47°30'00\" ");
  char tiny[4];
  EXPECT_EQ(FormatGeoPoint(p, tiny, sizeof(tiny), CoordinateFormat::DDMMSS), tiny);
  EXPECT_STREQ(tiny, "47 ");
}

TEST(UTM, ZonesBandsAndProjection)
{
  /* reference eastings and northings from an independent transverse
     Mercator implementation; within a zone the series agrees to the
     millimetre */
  struct Case {
    double latitude, longitude;
    unsigned zone;
    char band;
    double easting, northing;
    const char *text;
  } cases[] = {
    {48, 9, 32, 'U', 500000.0000, 5316300.2245, "32U 500000 5316300"},
    {60, 5, 32, 'V', 276979.9264, 6658157.2024, "32V 276980 6658157"},
    {78, 10, 33, 'X', 384085.4751, 8663320.2014, "33X 384085 8663320"},
    {-33, 9, 32, 'H', 500000.0000, 6348713.0560, "32H 500000 6348713"},
    {47.5, 7.25, 32, 'T', 368203.2580, 5262213.9108, "32T 368203 5262214"},
    {51, -1, 30, 'U', 640333.2963, 5651728.6827, "30U 640333 5651729"},
    {-45, 170, 59, 'G', 421184.6971, 5016563.2317, "59G 421185 5016563"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const GeoPoint p = GeoPoint::FromDegrees(c.longitude, c.latitude);
    const UTMCoordinates utm = ToUTM(p);
    EXPECT_EQ(utm.zone_number, c.zone);
    EXPECT_EQ(utm.zone_letter, c.band);
    EXPECT_NEAR(utm.easting, c.easting, 0.01);
    EXPECT_NEAR(utm.northing, c.northing, 0.01);

    char buffer[64];
    EXPECT_EQ(FormatGeoPoint(p, buffer, sizeof(buffer), CoordinateFormat::UTM), buffer);
    EXPECT_STREQ(buffer, c.text);
  }

  // on a southern central meridian: the false northing minus the scaled
  // meridian arc, measured here as a geodesic along the meridian
  const GeoPoint south = GeoPoint::FromDegrees(15, -33);
  const double arc = GeoPoint::FromDegrees(15, 0).EllipsoidDistance(south);
  EXPECT_NEAR(ToUTM(south).northing, 10000000 - 0.9996 * arc, 0.01);
  EXPECT_NEAR(ToUTM(south).easting, 500000, 1e-6);

  struct ZoneCase {
    double latitude, longitude;
    unsigned zone;
    char band;
  } zones[] = {
    {55.9, 5, 31, 'U'},
    {64.1, 5, 31, 'W'},
    {56, 3, 32, 'V'},
    {72.1, 8.9, 31, 'X'},
    {72.1, 9.1, 33, 'X'},
    {83.9, 21.5, 35, 'X'},
    {80, 41.9, 37, 'X'},
    {80, 42.1, 38, 'X'},
    {84.1, 10, 32, 'X'},
    {71.9, 10, 32, 'W'},
    {-80.5, 0, 31, 'C'},
    {-81, 0, 31, 'C'},
    {88.5, 0, 31, 0},
    {-88.5, 0, 31, 0},
    {0, -180, 1, 'N'},
    // the same meridian as -180°, not a zone 61
    {0, 180, 1, 'N'},
  };
  for (const auto &z : zones) {
    const UTMCoordinates utm = ToUTM(GeoPoint::FromDegrees(z.longitude, z.latitude));
    EXPECT_EQ(utm.zone_number, z.zone) << z.latitude << " " << z.longitude;
    EXPECT_EQ(utm.zone_letter, z.band) << z.latitude << " " << z.longitude;
  }

  // beyond the bands the letter is left out instead of ending the text
  char buffer[64];
  EXPECT_NE(FormatGeoPoint(GeoPoint::FromDegrees(0, 88.5), buffer, sizeof(buffer),
                           CoordinateFormat::UTM, ' '), nullptr);
  EXPECT_EQ(std::string(buffer).substr(0, 3), "31 ");
  EXPECT_GT(std::strlen(buffer), 10u);
}
