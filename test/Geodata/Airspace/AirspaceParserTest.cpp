#include "AirspaceTestUtil.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/IO/Reader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

using namespace AirspaceTest;
using namespace std::string_literals;

namespace {

constexpr double FT = 0.304799999536704;

/** One OpenAir record of a small triangle with the given lines before
    the outline. */
std::string
Triangle(std::string_view head)
{
  return std::string(head) +
    "DP 47:00:00 N 008:00:00 E\n"
    "DP 47:10:00 N 008:00:00 E\n"
    "DP 47:10:00 N 008:10:00 E\n";
}

std::string
ReadFile(const char *path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error(std::string("cannot open ") + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/** The bearings, in degrees, from @p center to each point of an arc. */
std::vector<double>
Bearings(const GeoPoint &center, const SearchPointVector &points,
         std::size_t first, std::size_t last)
{
  std::vector<double> v;
  for (std::size_t i = first; i <= last; ++i)
    v.push_back(center.EllipsoidBearing(points[i].GetLocation()).AsBearing().Degrees());
  return v;
}

} // namespace

TEST(AirspaceParser, Altitudes)
{
  struct Case {
    const char *text;
    AltitudeDatum reference;
    double altitude, above_terrain, flight_level;
  } cases[] = {
    {"1500ft AGL", AltitudeDatum::AGL, 1500 * FT, 1500 * FT, 0},
    {"1500", AltitudeDatum::MSL, 1500 * FT, 0, 0},
    {"2000 M", AltitudeDatum::MSL, 2000, 0, 0},
    {"2000m MSL", AltitudeDatum::MSL, 2000, 0, 0},
    {"UNL", AltitudeDatum::MSL, 50000, 0, 0},
    {"UNLIMITED", AltitudeDatum::MSL, 50000, 0, 0},
    {"SFC", AltitudeDatum::AGL, 0, -1, 0},
    {"GND", AltitudeDatum::AGL, 0, 0, 0},
    {"2500ft GND", AltitudeDatum::AGL, 2500 * FT, 2500 * FT, 0},
    {"FL65", AltitudeDatum::STD, 65 * 30.4799999536704, 0, 65},
    {"FL 180", AltitudeDatum::STD, 180 * 30.4799999536704, 0, 180},
    {"1000 STD", AltitudeDatum::STD, 1000 * FT, 0, 1000 * FT * 0.032808399},
    {"", AltitudeDatum::MSL, 0, 0, 0},
    {"0", AltitudeDatum::MSL, 0, 0, 0},
    {"3500ft AMSL", AltitudeDatum::MSL, 3500 * FT, 0, 0},
    /* a day list after the value is no unit of metres */
    {"15000ft (Mo-Fri)", AltitudeDatum::MSL, 15000 * FT, 0, 0},
  };

  for (const auto &c : cases) {
    Parsed p;
    ParseText(p, Triangle(std::string("AC R\nAN T\nAH FL100\nAL ") + c.text + "\n"));
    ASSERT_TRUE(p.errors.empty()) << c.text << ": " << p.errors.front();
    const auto a = p.Find("T");
    ASSERT_NE(a, nullptr) << c.text;
    const AirspaceAltitude &base = a->GetBase();
    EXPECT_EQ(base.reference, c.reference) << c.text;
    EXPECT_NEAR(base.altitude, c.altitude, 1e-6) << c.text;
    if (c.reference == AltitudeDatum::AGL) {
      EXPECT_NEAR(base.altitude_above_terrain, c.above_terrain, 1e-6) << c.text;
    }
    if (c.reference == AltitudeDatum::STD) {
      EXPECT_NEAR(base.flight_level, c.flight_level, 1e-6) << c.text;
    }
  }

  /* 1500 ft is 457.2 m */
  Parsed p;
  ParseText(p, Triangle("AC R\nAN T\nAL 1500ft AGL\nAH 1500\n"));
  EXPECT_NEAR(p.Find("T")->GetBase().altitude_above_terrain, 457.2, 1e-3);
  EXPECT_TRUE(p.Find("T")->GetBase().IsTerrain() == false);
}

TEST(AirspaceParser, AltitudeTextOptions)
{
  const AirspaceAltitudeOptions strict{.strict = true, .accept_amsl = true,
                                       .unlimited_altitude = 15240};
  struct Case {
    const char *text;
    AirspaceAltitudeOptions options;
    bool ok;
    AltitudeDatum reference;
    double altitude;
    /* what is left after the read */
    const char *rest;
  } cases[] = {
    {"3500FT AMSL", strict, true, AltitudeDatum::MSL, 3500 * FT, ""},
    {"3500 amsl", strict, true, AltitudeDatum::MSL, 3500 * FT, ""},
    {"UNL", strict, true, AltitudeDatum::MSL, 15240, ""},
    {"UNL", {}, true, AltitudeDatum::MSL, 50000, ""},
    {"FL045", strict, true, AltitudeDatum::STD, 45 * 30.4799999536704, ""},
    {"GND", strict, true, AltitudeDatum::AGL, 0, ""},
    {"1000 M", strict, true, AltitudeDatum::MSL, 1000, ""},
    /* strict: an unknown word stops the read where it stands */
    {"1500FT XYZ", strict, false, AltitudeDatum::MSL, 0, "XYZ"},
    {"15000ft (Mo-Fri)", strict, false, AltitudeDatum::MSL, 0, "(Mo-Fri)"},
    {"UNLIMITED", strict, false, AltitudeDatum::MSL, 0, "IMITED"},
    /* without the option "AMSL" is no word of its own */
    {"3500FT AMSL", {.strict = true}, false, AltitudeDatum::MSL, 0, "AMSL"},
    /* lenient: unknown characters are skipped */
    {"1500FT XYZ", {}, true, AltitudeDatum::MSL, 1500 * FT, ""},
  };

  for (const auto &c : cases) {
    std::string_view rest = c.text;
    const auto a = ParseAirspaceAltitude(rest, c.options);
    ASSERT_EQ(a.has_value(), c.ok) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
    if (a) {
      EXPECT_EQ(a->reference, c.reference) << c.text;
      EXPECT_NEAR(a->altitude, c.altitude, 1e-6) << c.text;
    }
  }
}

TEST(AirspaceParser, Classes)
{
  struct Case {
    const char *head;
    AirspaceClass airspace_class, type;
  } cases[] = {
    {"AC Q\n", AirspaceClass::DANGER, AirspaceClass::OTHER},
    {"AC DANGER\n", AirspaceClass::DANGER, AirspaceClass::OTHER},
    {"AC GSEC\n", AirspaceClass::GLIDING_SECTOR, AirspaceClass::OTHER},
    {"AC ctr\n", AirspaceClass::CTR, AirspaceClass::OTHER},
    {"ac r\n", AirspaceClass::RESTRICTED, AirspaceClass::OTHER},
    {"AC UNC\nAY TMZ\n", AirspaceClass::UNCLASSIFIED, AirspaceClass::TMZ},
    {"AC SOMETHING\n", AirspaceClass::OTHER, AirspaceClass::OTHER},
    /* only the ICAO letter classes take a type */
    {"AC CTR\nAY D\n", AirspaceClass::CTR, AirspaceClass::OTHER},
    {"AC D\nAY CTR\n", AirspaceClass::CLASSD, AirspaceClass::CTR},
    /* the blanks before a comment belong to no value */
    {"AC C                       * This is a comment\n", AirspaceClass::CLASSC,
     AirspaceClass::OTHER},
  };

  for (const auto &c : cases) {
    Parsed p;
    ParseText(p, Triangle(std::string(c.head) + "AN T\nAL GND\nAH FL100\n"));
    ASSERT_TRUE(p.errors.empty()) << c.head << p.errors.front();
    const auto a = p.Find("T");
    ASSERT_NE(a, nullptr) << c.head;
    EXPECT_EQ(a->GetClass(), c.airspace_class) << c.head;
    EXPECT_EQ(a->GetType(), c.type) << c.head;
  }
}

/* The record of the format's own description: AC R, AN, AL GND, AH FL65
   and three points, ended by the end of the file. */
TEST(AirspaceParser, Record)
{
  Parsed p;
  ParseText(p,
            "AC R\n"
            "AN Test\n"
            "AG Langen Radar\n"
            "AF 123.455\n"
            "AX 7000\n"
            "AL GND\n"
            "AH FL65\n"
            "DP 47:00:00 N 008:00:00 E\n"
            "DP 47:10:00 N 008:00:00 E\n"
            "DP 47:10:00 N 008:10:00 E\n");
  ASSERT_TRUE(p.errors.empty());
  ASSERT_EQ(p.airspaces.GetSize(), 1u);

  const auto a = p.Find("Test");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetShape(), AirspaceShape::POLYGON);
  EXPECT_EQ(a->GetClass(), AirspaceClass::RESTRICTED);
  EXPECT_TRUE(a->GetBase().IsTerrain());
  EXPECT_EQ(a->GetTop().reference, AltitudeDatum::STD);
  EXPECT_EQ(a->GetTop().flight_level, 65);
  EXPECT_EQ(a->GetStation(), "Langen Radar");
  EXPECT_EQ(a->GetRadioFrequency().GetKiloHertz(), 123455u);
  EXPECT_EQ(a->GetTransponderCode(), 07000);
  EXPECT_EQ(a->GetDays(), 0xff);
  /* three points and the closing one */
  ASSERT_EQ(a->GetPoints().size(), 4u);
  EXPECT_EQ(a->GetPoints()[0].GetLocation(), a->GetPoints()[3].GetLocation());
}

TEST(AirspaceParser, Coordinates)
{
  Parsed p;
  ParseText(p,
            "AC R\nAN A\nAL GND\nAH FL100\n"
            "DP 51:30:00 N 000:10:30 W\n"
            "DP 51:40:00 N 000:10:30 W\n"
            "DP 51:40:00 N 000:00:30 E\n"
            "AC R\nAN B\nAL GND\nAH FL100\n"
            "DP 51.5 N 0.175 W\n"
            "DP 51.6666666667n 0.175w\n"
            "DP 51:40.0 N 0:0:30.000000000000000000001 e\n");
  ASSERT_TRUE(p.errors.empty()) << p.errors.front();

  const auto a = p.Find("A"), b = p.Find("B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (unsigned i = 0; i < 3; ++i) {
    const GeoPoint pa = a->GetPoints()[i].GetLocation();
    const GeoPoint pb = b->GetPoints()[i].GetLocation();
    EXPECT_NEAR(pa.latitude.Degrees(), pb.latitude.Degrees(), 1e-9) << i;
    EXPECT_NEAR(pa.longitude.Degrees(), pb.longitude.Degrees(), 1e-9) << i;
  }
  EXPECT_NEAR(a->GetPoints()[0].GetLocation().latitude.Degrees(), 51.5, 1e-9);
  EXPECT_NEAR(a->GetPoints()[0].GetLocation().longitude.Degrees(), -0.175, 1e-9);
}

/* whole minutes and seconds are read apart from decimal ones: both must
   give the same bits */
TEST(AirspaceParser, WholeAndDecimalMinutesAlike)
{
  std::string whole = "AC R\nAN W\nAL GND\nAH FL100\n";
  std::string decimal = "AC R\nAN D\nAL GND\nAH FL100\n";
  for (unsigned m = 0; m <= 60; ++m) {
    for (unsigned s = 0; s <= 60; ++s) {
      whole += fmt::format("DP 47:{:02}:{:02} N 008:{:02}:{:02} E\n", m, s, s, m);
      decimal += fmt::format("DP 47:{}.0:{}.00 N 8:{}.0:{}.0 E\n", m, s, s, m);
    }
  }

  Parsed p;
  ParseText(p, whole + decimal);
  ASSERT_TRUE(p.errors.empty()) << p.errors.front();
  const auto w = p.Find("W"), d = p.Find("D");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(w->GetPoints().size(), d->GetPoints().size());
  for (std::size_t i = 0; i < w->GetPoints().size(); ++i) {
    const GeoPoint a = w->GetPoints()[i].GetLocation();
    const GeoPoint b = d->GetPoints()[i].GetLocation();
    ASSERT_EQ(std::bit_cast<uint64_t>(a.latitude.Radians()),
              std::bit_cast<uint64_t>(b.latitude.Radians())) << i;
    ASSERT_EQ(std::bit_cast<uint64_t>(a.longitude.Radians()),
              std::bit_cast<uint64_t>(b.longitude.Radians())) << i;
  }
}

/* A value error names the line and its text around the error itself. */
TEST(AirspaceParser, ValueErrors)
{
  struct Case {
    const char *line, *message;
  } cases[] = {
    {"DP 51:30:00 X 000:10:30 W", "N or S expected"},
    {"DP 51:30:00 N 000:10:30 X", "W or E expected"},
    {"DP 92 N 8 E", "Bad angle"},
    {"DP 51:61 N 8 E", "Bad angle"},
    {"DP 51 N 182 E", "Bad angle"},
    {"DP N 8 E", "Bad angle"},
    {"V X=47:00:00 Q 008:00:00 E", "N or S expected"},
    {"DA 0,10,20", "Bad radius"},
    {"DA 1001,10,20", "Bad radius"},
    {"DA 5 10,20", "',' expected"},
    {"DA 5,400,20", "Bad angle"},
    {"DB 47 N 8 E 47.1 N 8 E", "',' expected"},
    {"DC x", "Bad radius"},
  };

  for (const auto &c : cases) {
    Parsed p;
    ParseText(p, std::string("AC R\nAN T\nAL GND\nAH FL100\nV X=47:05:00 N 008:05:00 E\n") +
              c.line + "\n");
    ASSERT_EQ(p.errors.size(), 1u) << c.line;
    EXPECT_EQ(p.errors.front(),
              std::string("Error in line 6 ('") + c.line + "'); " + c.message);
    EXPECT_EQ(p.skipped, 1u);
  }
}

/* Errors of an airspace that cannot be made name the record's first
   line. */
TEST(AirspaceParser, CommitErrors)
{
  struct Case {
    const char *text, *message;
  } cases[] = {
    {"AC R\nAN T\nAL GND\nAH FL100\nDC 5\n", "No center"},
    {"AC R\nAN T\nAL GND\nAH FL100\nDA 5,0,90\n", "No center"},
    {"AC R\nAN T\nAL GND\nAH FL100\nDP 47 N 8 E\nDP 47.1 N 8 E\n",
     "Not enough polygon points"},
    {"AC R\nAN T\nAH FL100\nDP 47 N 8 E\nDP 47.1 N 8 E\nDP 47.1 N 8.1 E\n",
     "No base altitude"},
    {"AC R\nAN T\nAL GND\nDP 47 N 8 E\nDP 47.1 N 8 E\nDP 47.1 N 8.1 E\n",
     "No top altitude"},
    {"AC R\nAN T\nAL GND\nAH FL100\nV X=47 N 8 E\nDP 47 N 8 E\nDC 5\n",
     "Airspace is a mix of polygon and circle"},
    {"AC XYZ\nAL GND\nAH FL100\nV X=47 N 8 E\nDC 5\n", "Airspace has no name"},
  };

  for (const auto &c : cases) {
    Parsed p;
    ParseText(p, c.text);
    ASSERT_EQ(p.errors.size(), 1u) << c.text;
    EXPECT_EQ(p.errors.front(), std::string("Error in airspace at line 1: ") + c.message);
    EXPECT_TRUE(p.airspaces.IsEmpty());
  }

  /* a class without a name is enough */
  Parsed p;
  ParseText(p, "AC G\nAL GND\nAH FL100\nV X=47 N 8 E\nDC 5\n");
  EXPECT_TRUE(p.errors.empty());
  EXPECT_EQ(p.airspaces.GetSize(), 1u);
}

TEST(AirspaceParser, Circle)
{
  Parsed p;
  ParseText(p, "AC D\nAN Circle\nAL GND\nAH 3000ft\nV X=47:30:00 N 008:30:00 E\nDC 2.5\n"
            "AN Ignored\n");
  ASSERT_TRUE(p.errors.empty());
  ASSERT_EQ(p.airspaces.GetSize(), 1u);
  const auto a = p.Find("Circle");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetShape(), AirspaceShape::CIRCLE);
  const auto &circle = static_cast<const AirspaceCircle &>(*a);
  EXPECT_NEAR(circle.GetRadius(), 2.5 * 1852, 1e-9);
  EXPECT_NEAR(circle.GetCircleCenter().latitude.Degrees(), 47.5, 1e-9);
  EXPECT_NEAR(circle.GetCircleCenter().longitude.Degrees(), 8.5, 1e-9);
}

/* Arc points: 2° steps above 25 km, 5° up to 10 km; the ends are exact;
   the direction follows V D. */
TEST(AirspaceParser, Arcs)
{
  const GeoPoint center = FromDegrees(47, 8);
  const double r30 = 30000 / 1852., r5 = 5000 / 1852.;

  struct Case {
    std::string lines;
    std::size_t points;
    double first, step, last;
  } cases[] = {
    {"DA " + std::to_string(r30) + ",0,90\n", 46, 0, 2, 90},
    {"DA " + std::to_string(r5) + ",0,90\n", 19, 0, 5, 90},
    /* across north, clockwise */
    {"DA " + std::to_string(r5) + ",350,10\n", 5, 350, 5, 10},
    /* anticlockwise */
    {"V D=-\nDA " + std::to_string(r5) + ",90,0\n", 19, 90, -5, 0},
  };

  for (const auto &c : cases) {
    Parsed p;
    ParseText(p, "AC R\nAN Arc\nAL GND\nAH FL100\nV X=47 N 8 E\n" + c.lines);
    ASSERT_TRUE(p.errors.empty()) << c.lines << p.errors.front();
    const auto a = p.Find("Arc");
    ASSERT_NE(a, nullptr);
    const SearchPointVector &points = a->GetPoints();
    /* with the closing point */
    ASSERT_EQ(points.size(), c.points + 1) << c.lines;

    const auto bearings = Bearings(center, points, 0, c.points - 1);
    EXPECT_NEAR(bearings.front(), c.first, 1e-6) << c.lines;
    EXPECT_NEAR(std::fmod(bearings.back() + 360, 360), c.last, 1e-6) << c.lines;
    for (std::size_t i = 1; i + 1 < bearings.size(); ++i) {
      double d = bearings[i] - bearings[i - 1];
      d = std::remainder(d, 360.);
      EXPECT_NEAR(d, c.step, 1e-6) << c.lines << " point " << i;
    }
  }

  /* DB: from one point to another, both kept exactly */
  Parsed p;
  ParseText(p, "AC R\nAN B\nAL GND\nAH FL100\nV X=47 N 8 E\n"
            "DB 47:05:00 N 008:00:00 E, 47:00:00 N 008:07:20 E\n"
            "DP 47 N 8 E\n");
  ASSERT_TRUE(p.errors.empty()) << p.errors.front();
  const auto b = p.Find("B");
  ASSERT_NE(b, nullptr);
  const auto &points = b->GetPoints();
  EXPECT_NEAR(points.front().GetLocation().latitude.Degrees(), 47 + 5 / 60., 1e-9);
  /* the arc ends at the given end, then the DP point and the closing one */
  const GeoPoint end = points[points.size() - 3].GetLocation();
  EXPECT_NEAR(end.longitude.Degrees(), 8 + 7 / 60. + 20 / 3600., 1e-9);
  const double radius = center.EllipsoidDistance(points.front().GetLocation());
  for (std::size_t i = 1; i + 3 < points.size(); ++i)
    EXPECT_NEAR(center.EllipsoidDistance(points[i].GetLocation()), radius, 0.01);
}

/* One bad record costs only itself: the records before and after it
   load, and the error names its line. */
TEST(AirspaceParser, RecoveryFromBadRecord)
{
  Parsed p;
  ParseText(p,
            "AC R\nAN First\nAL GND\nAH FL100\n"
            "DP 47 N 8 E\nDP 47.1 N 8 E\nDP 47.1 N 8.1 E\n"
            "\n"
            "AC R\nAN Broken\nAL GND\nAH FL100\n"
            "DP 47 N 8 E\nDP 47.1 N 8 Q\nDP 47.1 N 8.1 E\n"
            "V X=47 N 8 E\nDC 5\n"
            "AC Q\nAN Third\nAL GND\nAH FL100\n"
            "V X=47 N 8 E\nDC 5\n");
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.errors.front(), "Error in line 14 ('DP 47.1 N 8 Q'); W or E expected");
  EXPECT_EQ(p.skipped, 1u);
  ASSERT_EQ(p.airspaces.GetSize(), 2u);
  EXPECT_NE(p.Find("First"), nullptr);
  EXPECT_NE(p.Find("Third"), nullptr);
  EXPECT_EQ(p.Find("Broken"), nullptr);
}

/* Every AC starts a clean record: a record without an outline passes
   nothing on, so a following record without AL fails instead of taking
   the earlier base, class or name. */
TEST(AirspaceParser, RecordStartsClean)
{
  Parsed p;
  ParseText(p,
            "AC Q\nAN Outline missing\nAL 2000ft\nAH FL100\n"
            "AC R\nAH FL80\nV X=47 N 8 E\nDC 5\n"
            "AC R\nAH FL80\nDP 47 N 8 E\nDP 47.1 N 8 E\nDP 47.1 N 8.1 E\n"
            "AC\nAL GND\nAH FL80\nDP 47 N 8 E\nDP 47.1 N 8 E\nDP 47.1 N 8.1 E\n");
  ASSERT_EQ(p.errors.size(), 3u);
  EXPECT_EQ(p.errors[0], "Error in airspace at line 5: No base altitude");
  EXPECT_EQ(p.errors[1], "Error in airspace at line 9: No base altitude");
  EXPECT_EQ(p.errors[2], "Error in airspace at line 14: Airspace has no name");
  EXPECT_TRUE(p.airspaces.IsEmpty());
}

/* The pending polygon of a record that cannot be made is reported at the
   next AC, which still starts its own record. */
TEST(AirspaceParser, FailedPolygonBeforeNextRecord)
{
  Parsed p;
  ParseText(p,
            "AC R\nAN NoTop\nAL GND\nDP 47 N 8 E\nDP 47.1 N 8 E\nDP 47.1 N 8.1 E\n"
            "AC R\nAN Good\nAL GND\nAH FL100\nDP 47 N 8 E\nDP 47.1 N 8 E\nDP 47.1 N 8.1 E\n");
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(p.errors.front(), "Error in airspace at line 1: No top altitude");
  ASSERT_EQ(p.airspaces.GetSize(), 1u);
  EXPECT_NE(p.Find("Good"), nullptr);
}

TEST(AirspaceParser, Encodings)
{
  /* a byte-order mark before the first record */
  Parsed utf8;
  ParseText(utf8, Triangle("\xef\xbb\xbf" "AC R\nAN M\xc3\xbcnchen\nAL GND\nAH FL100\n"));
  ASSERT_TRUE(utf8.errors.empty());
  const auto a = utf8.Find("M\xc3\xbcnchen");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetClass(), AirspaceClass::RESTRICTED);

  /* Latin-1 names become UTF-8 */
  Parsed latin1;
  ParseText(latin1, Triangle("AC R\nAN M\xfcnchen\nAL GND\nAH FL100\n"));
  ASSERT_TRUE(latin1.errors.empty());
  EXPECT_NE(latin1.Find("M\xc3\xbcnchen"), nullptr);
}

TEST(AirspaceParser, UnknownFileType)
{
  for (const char *text : {"", "* only a comment\n\n   \n", "ACX\nAN x\n"}) {
    Parsed p;
    try {
      ParseText(p, text);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Unknown airspace filetype");
    }
  }
}

TEST(AirspaceParser, TNP)
{
  Parsed p;
  ParseText(p,
            "# TNP test\r\n"
            "INCLUDE=YES\r\n"
            "BASE=SFC\r\n"
            "TOPS=2500ALT\r\n"
            "TYPE=CLASS D\r\n"
            "TITLE=One\r\n"
            "POINT=N470000 E0080000\r\n"
            "POINT=N471000 E0080000\r\n"
            "POINT=N471000 E0081000\r\n"
            "TITLE=Two\r\n"
            "ACTIVE=WEEKEND\r\n"
            "POINT=N480000 E0080000\r\n"
            "POINT=N481000 E0080000\r\n"
            "POINT=N481000 E0081000\r\n"
            "TYPE=CTA\r\n"
            "TITLE=Three\r\n"
            "RADIO=119.150\r\n"
            "CIRCLE RADIUS=2.5 CENTRE=N490000 W0010000\r\n"
            "INCLUDE=NO\r\n"
            "TITLE=Hidden\r\n"
            "POINT=N500000 E0080000\r\n"
            "POINT=N501000 E0080000\r\n"
            "POINT=N501000 E0081000\r\n"
            "INCLUDE=YES\r\n"
            "TYPE=R\r\n"
            "TITLE=Four\r\n"
            "CLASS=G\r\n"
            "POINT=N510000 E0080000\r\n"
            "CLOCKWISE RADIUS=5 CENTRE=N510000 E0081000 TO=N510000 E0082000\r\n");
  ASSERT_TRUE(p.errors.empty()) << p.errors.front();
  ASSERT_EQ(p.airspaces.GetSize(), 4u);
  EXPECT_EQ(p.Find("Hidden"), nullptr);

  const auto one = p.Find("One"), two = p.Find("Two"), three = p.Find("Three"),
    four = p.Find("Four");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(three, nullptr);
  ASSERT_NE(four, nullptr);

  EXPECT_EQ(one->GetClass(), AirspaceClass::CLASSD);
  EXPECT_EQ(two->GetClass(), AirspaceClass::CLASSD);
  EXPECT_EQ(three->GetClass(), AirspaceClass::CTR);
  EXPECT_EQ(four->GetClass(), AirspaceClass::CLASSG);

  /* one BASE/TOPS pair serves every record after it */
  for (const auto &a : {one, two, three, four}) {
    EXPECT_TRUE(a->GetBase().IsTerrain()) << a->GetName();
    EXPECT_NEAR(a->GetTop().altitude, 2500 * FT, 1e-6) << a->GetName();
  }

  EXPECT_EQ(one->GetDays(), 0xff);
  EXPECT_EQ(two->GetDays(), 0x41);
  /* the days carry over too */
  EXPECT_EQ(three->GetDays(), 0x41);

  EXPECT_EQ(three->GetShape(), AirspaceShape::CIRCLE);
  EXPECT_EQ(three->GetRadioFrequency().GetKiloHertz(), 119150u);
  const auto &circle = static_cast<const AirspaceCircle &>(*three);
  EXPECT_NEAR(circle.GetCircleCenter().longitude.Degrees(), -1, 1e-12);
  EXPECT_NEAR(circle.GetRadius(), 2.5 * 1852, 1e-9);

  /* the arc's start stands twice, the end is exact */
  const auto &points = four->GetPoints();
  ASSERT_GE(points.size(), 5u);
  EXPECT_EQ(points[0].GetLocation(), points[1].GetLocation());
  EXPECT_NEAR(points[points.size() - 2].GetLocation().longitude.Degrees(), 8 + 20 / 60., 1e-9);
  /* clockwise from west of the centre to east of it: over the north */
  EXPECT_GT(points[points.size() / 2].GetLocation().latitude.Degrees(), 51.05);
}

/* TNP records: an error skips up to the next TITLE= or TYPE=. */
TEST(AirspaceParser, TNPRecovery)
{
  Parsed p;
  ParseText(p,
            "TYPE=R\nBASE=SFC\nTOPS=FL100\n"
            "TITLE=One\nPOINT=N470000 E0080000\nPOINT=N471000 E0080000\nPOINT=N471000 E0081000\n"
            "TITLE=Two\nPOINT=N480000 E0080000\nPOINT=N486100 E0080000\nPOINT=N481000 E0081000\n"
            "TITLE=Three\nPOINT=N490000 E0080000\nPOINT=N491000 E0080000\nPOINT=N491000 E0081000\n"
            "TITLE=Four\nANTI-CLOCKWISE RADIUS=5 CENTRE=N510000 E0081000 TO=N510000 E0082000\n"
            "TITLE=Five\nPOINT=N490000 E0080000\nPOINT=N491000 E0080000\n"
            "TITLE=Six\nCIRCLE RADIUS=5 CENTER=N510000 E0081000\n");
  ASSERT_EQ(p.errors.size(), 4u);
  EXPECT_EQ(p.errors[0], "Error in line 10 ('POINT=N486100 E0080000'); Bad angle");
  EXPECT_EQ(p.errors[1],
            "Error in line 17 ('ANTI-CLOCKWISE RADIUS=5 CENTRE=N510000 E0081000 TO=N510000 E0082000'); "
            "Arc on empty airspace");
  EXPECT_EQ(p.errors[2], "Error in airspace at line 18: Not enough polygon points");
  EXPECT_EQ(p.errors[3],
            "Error in line 22 ('CIRCLE RADIUS=5 CENTER=N510000 E0081000'); CENTRE=... expected");
  ASSERT_EQ(p.airspaces.GetSize(), 2u);
  EXPECT_NE(p.Find("One"), nullptr);
  EXPECT_NE(p.Find("Three"), nullptr);
}

/* The format's own example file, compared with another parser's reading
   of it. */
TEST(AirspaceParser, SampleFile)
{
  Parsed p;
  ParseText(p, ReadFile(ZEPLOR_SHARED_DATA_DIR "/airspace/sample.txt"));

  /* two records use arcs without any centre of their own */
  ASSERT_EQ(p.errors.size(), 2u);
  EXPECT_EQ(p.errors[0], "Error in airspace at line 106: No center");
  EXPECT_EQ(p.errors[1], "Error in airspace at line 115: No center");

  /* 25 airspaces of which two fail; the terrain record (TC) is none */
  EXPECT_EQ(p.airspaces.GetSize(), 23u);

  const auto reno = p.Find("RENO-C");
  ASSERT_NE(reno, nullptr);
  EXPECT_EQ(reno->GetClass(), AirspaceClass::CLASSC);
  EXPECT_EQ(reno->GetStation(), "Reno Radio");
  /* 123.456 is no channel */
  EXPECT_FALSE(reno->GetRadioFrequency().IsDefined());
  ASSERT_EQ(reno->GetShape(), AirspaceShape::CIRCLE);
  const auto &circle = static_cast<const AirspaceCircle &>(*reno);
  EXPECT_NEAR(circle.GetCircleCenter().latitude.Degrees(), 39.495, 1e-9);
  EXPECT_NEAR(circle.GetCircleCenter().longitude.Degrees(), -119.775, 1e-9);
  EXPECT_NEAR(circle.GetRadius(), 5 * 1852, 1e-9);
  EXPECT_EQ(reno->GetBase().altitude_above_terrain, -1);
  EXPECT_NEAR(reno->GetTop().altitude, 8400 * FT, 1e-6);

  const auto beale = p.Find("BEALE AFB");
  ASSERT_NE(beale, nullptr);
  EXPECT_EQ(beale->GetClass(), AirspaceClass::CLASSC);
  EXPECT_EQ(beale->GetType(), AirspaceClass::CTR);

  const auto r4806 = p.Find("R-4806 E");
  ASSERT_NE(r4806, nullptr);
  EXPECT_EQ(r4806->GetBase().reference, AltitudeDatum::AGL);
  EXPECT_NEAR(r4806->GetBase().altitude_above_terrain, 100 * FT, 1e-6);
  EXPECT_EQ(r4806->GetTop().altitude, 50000);
  EXPECT_EQ(r4806->GetPoints().size(), 5u + 1);

  const auto r4807 = p.Find("R-4807 A");
  ASSERT_NE(r4807, nullptr);
  /* 28 points of which the last repeats the first */
  EXPECT_EQ(r4807->GetPoints().size(), 28u);

  const auto r4811 = p.Find("R-4811");
  ASSERT_NE(r4811, nullptr);
  EXPECT_NEAR(r4811->GetTop().altitude, 15000 * FT, 1e-6);

  const auto fallon = p.Find("NAS-FALLON");
  ASSERT_NE(fallon, nullptr);
  EXPECT_EQ(fallon->GetClass(), AirspaceClass::CLASSD);
  EXPECT_EQ(fallon->GetBase().reference, AltitudeDatum::MSL);
  EXPECT_EQ(fallon->GetBase().altitude, 0);

  const auto wave = p.Find("Minden West");
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->GetClass(), AirspaceClass::WAVE);
  EXPECT_NEAR(wave->GetBase().altitude, 18000 * FT, 1e-6);

  /* R 4812 4804: two arcs around two centres, nothing else */
  const auto r4812 = p.Find("R 4812 4804");
  ASSERT_NE(r4812, nullptr);
  EXPECT_EQ(r4812->GetTop().flight_level, 180);
  const GeoPoint c1 = FromDegrees(39.225, -118.225);
  EXPECT_NEAR(c1.EllipsoidDistance(r4812->GetPoints().front().GetLocation()),
              5 * 1852, 0.01);
}

TEST(AirspaceParser, BrokenFile)
{
  Parsed p;
  ParseText(p, ReadFile(ZEPLOR_SHARED_DATA_DIR "/airspace/broken.txt"));
  ASSERT_EQ(p.errors.size(), 2u);
  EXPECT_EQ(p.errors[0], "Error in airspace at line 1: No center");
  EXPECT_EQ(p.errors[1], "Error in airspace at line 7: No base altitude");
  ASSERT_EQ(p.airspaces.GetSize(), 1u);
  EXPECT_NE(p.Find("RENO-C"), nullptr);
}

/* A whole country: every record loads with the class, altitudes and
   outline of the file; one broken record costs only itself. */
TEST(AirspaceParser, CountryFile)
{
  const std::string text = ReadFile(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt");

  Parsed p;
  ParseText(p, text);
  EXPECT_TRUE(p.errors.empty()) << p.errors.front();
  EXPECT_EQ(p.airspaces.GetSize(), 678u);

  unsigned circles = 0, by_class[AIRSPACECLASSCOUNT] = {};
  for (const Airspace &a : p.airspaces.QueryAll()) {
    circles += a.GetAirspace().GetShape() == AirspaceShape::CIRCLE;
    ++by_class[unsigned(a.GetAirspace().GetClass())];
  }
  EXPECT_EQ(circles, 122u);
  EXPECT_EQ(by_class[unsigned(AirspaceClass::CLASSC)], 97u);
  EXPECT_EQ(by_class[unsigned(AirspaceClass::CTR)], 66u);
  EXPECT_EQ(by_class[unsigned(AirspaceClass::CLASSD)], 82u);
  EXPECT_EQ(by_class[unsigned(AirspaceClass::DANGER)], 116u);
  EXPECT_EQ(by_class[unsigned(AirspaceClass::RESTRICTED)], 138u);
  EXPECT_EQ(by_class[unsigned(AirspaceClass::RMZ)], 31u);
  EXPECT_EQ(by_class[unsigned(AirspaceClass::TMZ)], 56u);
  EXPECT_EQ(by_class[unsigned(AirspaceClass::WAVE)], 86u);
  EXPECT_EQ(by_class[unsigned(AirspaceClass::CLASSG)], 6u);

  /* a circle: AH FL75, AL GND, V X=52:12:33 N 04:07:13 E, DC 1.30 */
  const auto lindenberg = p.Find("EDR LINDENBERG");
  ASSERT_NE(lindenberg, nullptr);
  ASSERT_EQ(lindenberg->GetShape(), AirspaceShape::CIRCLE);
  const auto &circle = static_cast<const AirspaceCircle &>(*lindenberg);
  EXPECT_NEAR(circle.GetRadius(), 1.3 * 1852, 1e-9);
  EXPECT_NEAR(circle.GetCircleCenter().latitude.Degrees(), 52 + 12 / 60. + 33 / 3600., 1e-9);
  EXPECT_NEAR(circle.GetCircleCenter().longitude.Degrees(), 4 + 7 / 60. + 13 / 3600., 1e-9);
  EXPECT_EQ(lindenberg->GetTop().flight_level, 75);
  EXPECT_TRUE(lindenberg->GetBase().IsTerrain());

  /* a polygon with an arc: DP, DB around 52:24:38 N 013:07:46 E, two DP */
  const auto wannsee = p.Find("EDR4 Wannsee H24");
  ASSERT_NE(wannsee, nullptr);
  EXPECT_EQ(wannsee->GetClass(), AirspaceClass::RESTRICTED);
  EXPECT_NEAR(wannsee->GetTop().altitude, 2200 * FT, 1e-6);
  const auto &points = wannsee->GetPoints();
  const GeoPoint first = FromDegrees(52 + 22 / 60. + 40 / 3600., 13 + 8 / 60. + 15 / 3600.);
  const GeoPoint arc_end = FromDegrees(52 + 24 / 60. + 33 / 3600., 13 + 11 / 60. + 2 / 3600.);
  const GeoPoint center = FromDegrees(52 + 24 / 60. + 38 / 3600., 13 + 7 / 60. + 46 / 3600.);
  ASSERT_GT(points.size(), 6u);
  EXPECT_NEAR(points[0].GetLocation().latitude.Degrees(), first.latitude.Degrees(), 1e-9);
  /* the DP and the DB start are the same point */
  EXPECT_EQ(points[0].GetLocation(), points[1].GetLocation());
  const double radius = center.EllipsoidDistance(first);
  std::size_t i = 2;
  for (; !(points[i].GetLocation() == arc_end); ++i) {
    ASSERT_LT(i, points.size());
    EXPECT_NEAR(center.EllipsoidDistance(points[i].GetLocation()), radius, 0.01);
  }
  /* arc end, the DP at it again, one more DP and the file's own closing
     point */
  EXPECT_EQ(points.size(), i + 4);

  /* the same file with one record broken in the middle */
  const std::string bad_line = "DP 52:24:33 N 013:11:02 E";
  const auto at = text.find(bad_line);
  ASSERT_NE(at, std::string::npos);
  std::string broken = text;
  broken[at + 12] = 'X';
  const unsigned line = 1 + unsigned(std::count(text.begin(), text.begin() + at, '\n'));

  Parsed q;
  ParseText(q, broken);
  EXPECT_EQ(q.airspaces.GetSize(), 677u);
  EXPECT_EQ(q.Find("EDR4 Wannsee H24"), nullptr);
  ASSERT_EQ(q.errors.size(), 1u);
  EXPECT_EQ(q.errors.front(),
            "Error in line " + std::to_string(line) +
            " ('DP 52:24:33 X 013:11:02 E'); N or S expected");
}

namespace {

/** A file whose reading fails after @p size bytes. */
class FailingReader final : public Reader {
  std::string_view rest;

public:
  explicit FailingReader(std::string_view text) noexcept :rest(text) {}

  uint64_t GetSize() const noexcept override {
    return rest.size();
  }

  std::size_t Read(std::span<std::byte> dest) override {
    if (rest.empty())
      throw std::runtime_error("Read failed");
    const std::size_t n = std::min(dest.size(), rest.size());
    std::memcpy(dest.data(), rest.data(), n);
    rest.remove_prefix(n);
    return n;
  }
};

/**
 * Everything one parse gives, in order, as text: each error, each skipped
 * line, the count, the reader's line number, a whole-file error and every
 * airspace in index order with the bits of its points.
 */
std::vector<std::string>
ParseLog(std::string_view text, unsigned threads, bool fail_at_end = false)
{
  std::vector<std::string> log;
  Airspaces airspaces;
  MemoryReader memory(text.data(), text.size());
  FailingReader failing(text);
  BufferedReader reader(fail_at_end ? static_cast<Reader &>(failing)
                        : static_cast<Reader &>(memory));
  reader.SetOverlongHandler([&log](unsigned line) {
    log.push_back("skipped line " + std::to_string(line));
  });

  /* tiny pieces: every record start is a cut */
  AirspaceParser::ParseOptions options;
  options.threads = threads;
  options.min_piece = 1;
  try {
    const unsigned n = AirspaceParser::Parse(airspaces, reader,
                                             [&log](std::exception_ptr e) {
                                               log.push_back(GetFullMessage(e));
                                             }, options);
    log.push_back("errors " + std::to_string(n));
  } catch (...) {
    log.push_back("thrown " + GetFullMessage(std::current_exception()));
  }
  log.push_back("line " + std::to_string(reader.GetLineNumber()));

  airspaces.Optimise();
  for (const Airspace &a : airspaces.QueryAll()) {
    const AbstractAirspace &s = a.GetAirspace();
    std::string line = s.GetName() + " " + s.GetStation() + " " +
      std::to_string(int(s.GetClass())) + " " + std::to_string(s.GetBase().altitude);
    for (const auto &p : s.GetPoints())
      line += fmt::format(" {:x},{:x}",
                          std::bit_cast<uint64_t>(p.GetLocation().longitude.Radians()),
                          std::bit_cast<uint64_t>(p.GetLocation().latitude.Radians()));
    log.push_back(std::move(line));
  }
  return log;
}

std::string
CountryFile()
{
  std::ifstream f(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt",
                  std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

} // namespace

/* the pieces read on other threads must give what one reading gives:
   the same airspaces, errors, line numbers and decoded names */
TEST(AirspaceParser, ParallelReadIsSerialRead)
{
  const std::string record = "AL GND\nAH FL100\nDP 50:00:00 N 010:00:00 E\n"
    "DP 50:10:00 N 010:00:00 E\nDP 50:10:00 N 010:10:00 E\n";
  const std::string country = CountryFile();
  ASSERT_FALSE(country.empty());

  const std::string texts[] = {
    country,
    /* header lines and errors in several pieces; "ac" and "AC\t" lines */
    "* header\nAN before any record\n\nAC R\nAN A\n" + record +
    "AC Q\nAN B\nAL GND\nDP 99:00:00 N 010:00:00 E\n" + record +
    "ac P\nAN C\n" + record + "AC\tD\nAN D\nAH FL50\nDP 50:00 N 010:00 E\n"
    "AC C\nAN E\nV X=50:00:00 N 010:00:00 E\nDC 0\nAC C\nAN F\n" + record +
    "AC D\nAN G\nAL GND\nAH FL100\nV X=50:00:00 N 010:00:00 E\n"
    "DB 50:05:00 N 010:00:00 E, 50:00:00 N 010:05:00 E\nAC E\n" + record,
    /* a Latin-1 name in a later piece: later valid UTF-8 is Latin-1 too */
    "AC R\nAN A\xc3\xbc\n" + record + "AC R\nAN B\n" + record +
    "AC R\nAN M\xfchle\n" + record + "AC R\nAN D\xc3\xbc\n" + record,
    /* marked UTF-8 in an early piece: a bad name later is an error */
    "AC R\nAN A\n" + record + "\xef\xbb\xbf" "AC R\nAN B\n" + record +
    "AC R\nAN M\xfchle\n" + record + "AC R\nAN D\xc3\xbc\n" + record,
    /* a line too long for the reader (an "AC" one: no record starts
       there), CR LF ends, a NUL, no end at the last line */
    "AC R\r\nAN A\r\n" + record + "AC " + std::string(600000, 'x') + "\n" +
    "AN B\nAC Q\nAN C\0 cut\n"s + record + "AC P\nAN D\n" + record + "AC R",
    /* TNP is read in one go */
    "TITLE=A\nCLASS=D\nBASE=SFC\nTOPS=FL100\nPOINT=N500000 E0100000\n"
    "POINT=N501000 E0100000\nPOINT=N501000 E0101000\nTITLE=B\n"
    "CIRCLE RADIUS=5 CENTRE=N500000 E0100000\n",
  };

  for (const std::string &text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const auto serial = ParseLog(text, 1);
    EXPECT_EQ(ParseLog(text, 4), serial);
    EXPECT_EQ(ParseLog(text, 3), serial);

    /* a read error: the lines before it count, then the error */
    const auto failed = ParseLog(text, 1, true);
    EXPECT_EQ(ParseLog(text, 4, true), failed);
  }

  /* the cases above are what they claim to be */
  const auto contains = [](const std::vector<std::string> &log, std::string_view part) {
    return std::any_of(log.begin(), log.end(), [part](const std::string &s) {
      return s.find(part) != s.npos;
    });
  };
  const auto mixed = ParseLog(texts[1], 1);
  EXPECT_TRUE(contains(mixed, "Error in line 14 ('DP 99:00:00 N 010:00:00 E')"));
  EXPECT_TRUE(contains(mixed, "Error in airspace at line 27: Not enough polygon points"));
  EXPECT_TRUE(contains(mixed, "errors 3"));
  EXPECT_TRUE(contains(ParseLog(texts[2], 1), "D\xc3\x83\xc2\xbc "));
  EXPECT_TRUE(contains(ParseLog(texts[3], 1), "Invalid UTF-8"));
  EXPECT_TRUE(contains(ParseLog(texts[4], 1), "skipped line 8"));
  EXPECT_TRUE(contains(ParseLog(texts[0], 1, true), "thrown Read failed"));
}
