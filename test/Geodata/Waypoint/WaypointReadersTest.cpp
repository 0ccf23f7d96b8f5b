#include "WaypointTestUtil.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/UTMToGeoPoint.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/Formatter/UTM.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace WaypointTest;

namespace {

struct Result {
  Waypoints waypoints;
  std::vector<WaypointPtr> list;

  const Waypoint &operator[](std::size_t i) const {
    return *list.at(i);
  }
};

std::unique_ptr<Result>
Read(WaypointFileType type, std::string_view text, const char *name = "test")
{
  auto r = std::make_unique<Result>();
  MemoryReader reader(text.data(), text.size());
  NullOperationEnvironment env;
  ReadWaypointFile(reader, type, text.size(), r->waypoints,
                   WaypointFactory(Waypoint::Origin::Watched, nullptr, 2), env, name);
  r->waypoints.Optimise();
  r->waypoints.VisitAll([&r](const WaypointPtr &wp) { r->list.push_back(wp); });
  std::sort(r->list.begin(), r->list.end(),
            [](const WaypointPtr &a, const WaypointPtr &b) { return a->id < b->id; });
  return r;
}

double
Lat(const Waypoint &wp)
{
  return wp.location.latitude.Degrees();
}

double
Lon(const Waypoint &wp)
{
  return wp.location.longitude.Degrees();
}

} // namespace

/* Coordinates, altitudes, flags and names of WinPilot lines; bad lines
   are skipped and reported once for the file. */
TEST(WaypointReaders, WinPilot)
{
  const LogWatch log;
  const auto r = Read(WaypointFileType::WINPILOT,
                      "* comment line\n"
                      "\n"
                      "1,48:07.500N,011:31.250E,512M,AT,Munich,Field 0725\n"
                      "2,48:07:30N,011:31:15W,1680F,LA,Airfield,\n"
                      "3,48:07.5N,011:31.250E,512M,T,Short,\n"
                      "4,48:07.5000S,011:31.250E,512,HSF,South,tower 0927\n"
                      "5,48:07.500N,011:31.250E,512M,T,,no name\n"
                      "6,48:07.500n,011:31.250E,512M,T,Lower,\n"
                      "7,95:00.000N,190:00.000E,-12m,l,Clamp,3618\n"
                      "8,48:60.000N,011:31.250E,1m,T,BadMinutes,\n"
                      "9,48:07.500N,011:31.250E,1m,T,Runway,abc 0928\n"
                      "10,48:07.500N,011:31.250E,x5M,T,BadAlt,xyz \n",
                      "test.dat");
  ASSERT_EQ(r->list.size(), 6u);

  const auto &munich = (*r)[0];
  EXPECT_NEAR(Lat(munich), 48.125, 1e-9);
  EXPECT_NEAR(Lon(munich), 11 + 31.25 / 60, 1e-9);
  EXPECT_EQ(munich.elevation, 512);
  EXPECT_EQ(munich.elevation_source, ElevationSource::File);
  EXPECT_EQ(munich.type, Waypoint::Type::Airport);
  EXPECT_TRUE(munich.flags.turn_point);
  EXPECT_FALSE(munich.flags.home);
  EXPECT_EQ(munich.name, "Munich");
  EXPECT_EQ(munich.comment, "Field 0725");
  EXPECT_EQ(munich.runway.direction, 70);
  EXPECT_EQ(munich.origin, Waypoint::Origin::Watched);
  EXPECT_TRUE(munich.flags.watched);
  EXPECT_EQ(munich.file_num, 2);

  const auto &airfield = (*r)[1];
  EXPECT_NEAR(Lat(airfield), 48.125, 1e-9);
  EXPECT_NEAR(Lon(airfield), -(11 + 31.25 / 60), 1e-9);
  EXPECT_NEAR(airfield.elevation, 1680 * 0.3048, 1e-9);
  EXPECT_EQ(airfield.type, Waypoint::Type::Airport);
  EXPECT_FALSE(airfield.flags.turn_point);
  EXPECT_FALSE(airfield.runway.IsDirectionDefined());

  const auto &south = (*r)[2];
  EXPECT_NEAR(Lat(south), -48.125, 1e-9);
  EXPECT_FALSE(south.HasElevation());
  EXPECT_TRUE(south.flags.home);
  EXPECT_TRUE(south.flags.start_point);
  EXPECT_TRUE(south.flags.finish_point);
  EXPECT_EQ(south.runway.direction, 90);

  const auto &clamp = (*r)[3];
  EXPECT_NEAR(Lat(clamp), 90, 1e-9);
  EXPECT_NEAR(std::fabs(Lon(clamp)), 180, 1e-9);
  EXPECT_EQ(clamp.elevation, -12);
  EXPECT_EQ(clamp.type, Waypoint::Type::Landable);
  EXPECT_EQ(clamp.runway.direction, 0);

  EXPECT_FALSE((*r)[4].runway.IsDirectionDefined());
  EXPECT_FALSE((*r)[5].HasElevation());
  EXPECT_EQ((*r)[5].comment, "xyz ");

  EXPECT_EQ(log.Count("test.dat: skipped 4 unreadable lines: 5, 7, 8, 10"), 1u) << log.Text();
}

/* The runway word of the comment. */
TEST(WaypointReaders, WinPilotRunway)
{
  struct Case {
    const char *comment;
    unsigned direction;
  };
  for (const auto &c : std::initializer_list<Case>{
         {"0725", 70}, {"0927", 90}, {"3618", 0}, {"3600", 0}, {"3636", 0},
         {"0928", 0xffff}, {"1818", 180}, {"0036", 0}, {"ABCD", 0xffff},
         {"07250", 0xffff}, {"x 0725", 70}, {"0725 x", 0xffff}, {"0725 x ", 70},
         {"3719", 0xffff}, {"", 0xffff}}) {
    const auto r = Read(WaypointFileType::WINPILOT,
                        std::string("1,48:07.500N,011:31.250E,1M,T,N,") + c.comment + "\n");
    ASSERT_EQ(r->list.size(), 1u) << c.comment;
    EXPECT_EQ((*r)[0].runway.direction, c.direction) << "'" << c.comment << "'";
  }
}

TEST(WaypointReaders, Zander)
{
  /* columns: name 0-12, latitude 13, longitude 21, elevation 30,
     comment/flag 35, code 45 */
  const auto r = Read(WaypointFileType::ZANDER,
                      "* comment\n"
                      "\n"
                      "MUNICH       480730N 0113115E  512 1   \n"
                      "SOUTH\tX      480730s 0113115w  100\n"
                      "HOME         480730N 0113115E  600 Comment123HA\n"
                      "FIELD        480730N 0113115E  600 Comment   LF\n"
                      "OTHER        480730N 0113115E   xx 1 Comment  ZZ\n"
                      "SHORT        480730N 0113115E\n"
                      "BADSEC       480760N 0113115E  512\n"
                      "BADMIN       486030N 0113115E  512\n");
  ASSERT_EQ(r->list.size(), 5u);

  const auto &munich = (*r)[0];
  EXPECT_EQ(munich.name, "MUNICH");
  EXPECT_NEAR(Lat(munich), 48 + 7 / 60. + 30 / 3600., 1e-9);
  EXPECT_NEAR(Lon(munich), 11 + 31 / 60. + 15 / 3600., 1e-9);
  EXPECT_EQ(munich.elevation, 512);
  EXPECT_EQ(munich.type, Waypoint::Type::Airport);
  EXPECT_TRUE(munich.flags.turn_point);

  const auto &south = (*r)[1];
  EXPECT_EQ(south.name, "SOUTH");
  EXPECT_LT(Lat(south), 0);
  EXPECT_LT(Lon(south), 0);
  EXPECT_TRUE(south.flags.turn_point);
  EXPECT_EQ(south.type, Waypoint::Type::Turnpoint);

  const auto &home = (*r)[2];
  EXPECT_TRUE(home.flags.home);
  EXPECT_TRUE(home.flags.turn_point);
  EXPECT_EQ(home.type, Waypoint::Type::Airport);
  EXPECT_EQ(home.comment, "Comment12");

  const auto &field = (*r)[3];
  EXPECT_FALSE(field.flags.turn_point);
  EXPECT_EQ(field.type, Waypoint::Type::Landable);

  const auto &other = (*r)[4];
  EXPECT_FALSE(other.HasElevation());
  EXPECT_TRUE(other.flags.turn_point);
  EXPECT_EQ(other.type, Waypoint::Type::Airport);
}

/* FS geographic and UTM lines; an upper-case ".WPT" is detected by its
   content. */
TEST(WaypointReaders, FS)
{
  const auto r = Read(WaypointFileType::FS,
                      "$FormatGEO\n"
                      "ACHENSEE  N 47 25 15.00    E 011 42 52.00  930 Lake shore\n"
                      "SOUTHWST  S 33 56 46.02    W 151 10 37.98     6  \n"
                      "BADHEMI   X 47 25 15.00    E 011 42 52.00   930  Lake\n"
                      "SHORT     N 47 25 15.00    E 011 42 52.00\n"
                      "$FormatUTM\n"
                      "UTMPOINT 32T 712345 5255555     930   Comment\n"
                      "UTMSOUTH 56H 334786 6243000       3   Harbour\n");
  ASSERT_EQ(r->list.size(), 4u);

  const auto &a = (*r)[0];
  EXPECT_EQ(a.name, "ACHENSEE");
  EXPECT_NEAR(Lat(a), 47 + 25 / 60. + 15 / 3600., 1e-9);
  EXPECT_NEAR(Lon(a), 11 + 42 / 60. + 52 / 3600., 1e-9);
  EXPECT_EQ(a.elevation, 930);
  EXPECT_EQ(a.comment, "Lake shore");

  const auto &s = (*r)[1];
  EXPECT_LT(Lat(s), -33.9);
  EXPECT_LT(Lon(s), -151);
  EXPECT_EQ(s.elevation, 6);

  const auto &u = (*r)[2];
  EXPECT_EQ(u.name, "UTMPOINT");
  const UTMCoordinates back = ToUTM(u.location);
  EXPECT_EQ(back.zone_number, 32);
  EXPECT_NEAR(back.easting, 712345, 1);
  EXPECT_NEAR(back.northing, 5255555, 1);
  EXPECT_EQ(u.elevation, 930);
  EXPECT_EQ(u.comment, "Comment");

  const auto &us = (*r)[3];
  EXPECT_LT(Lat(us), -33);
  EXPECT_GT(Lon(us), 150);

  TempDir dir;
  WriteFile(dir / "UPPER.WPT", "$FormatGEO\n"
            "ACHENSEE  N 47 25 15.00    E 011 42 52.00   930  Lake shore\n");
  EXPECT_EQ(DetectWaypointFileType((dir / "UPPER.WPT").c_str()), WaypointFileType::FS);
  Waypoints waypoints;
  NullOperationEnvironment env;
  ReadWaypointFile((dir / "UPPER.WPT").c_str(), waypoints,
                   WaypointFactory(Waypoint::Origin::Primary), env);
  EXPECT_EQ(waypoints.size(), 1u);
}

TEST(WaypointReaders, Ozi)
{
  const auto r = Read(WaypointFileType::OZI_EXPLORER,
                      "OziExplorer Waypoint File Version 1.1\n"
                      "WGS 84\n"
                      "\n"
                      "Reserved 2\n"
                      "Reserved 3\n"
                      "   1, Munich , 48.125000, 11.520833,0,1,3,0,65535,65535, A field ,0,0,0, 1680\n"
                      "   2,NoAlt,-33.5,-70.25,0,1,3,0,65535,65535,,0,0,0,-777\n"
                      "   3,Bad,north,11.5,0,1,3,0,65535,65535,,0,0,0,100\n"
                      "   4,FtAlt,48,11,0,1,3,0,65535,65535,,0,0,0,100.5\n");
  ASSERT_EQ(r->list.size(), 3u);
  const auto &m = (*r)[0];
  EXPECT_EQ(m.name, "Munich");
  EXPECT_EQ(m.comment, "A field");
  EXPECT_NEAR(Lat(m), 48.125, 1e-9);
  EXPECT_NEAR(m.elevation, 1680 * 0.3048, 1e-9);
  EXPECT_FALSE((*r)[1].HasElevation());
  EXPECT_NEAR(Lon((*r)[1]), -70.25, 1e-9);
  EXPECT_FALSE((*r)[2].HasElevation());
}

TEST(WaypointReaders, CompeGPS)
{
  const auto r = Read(WaypointFileType::COMPE_GPS,
                      "G  WGS 84\n"
                      "U  1\n"
                      "W  MUNICH A 48.1250000\xbaN 11.5208333\xba" "E 27-MAR-62 00:00:00 512.000000 Airfield north\n"
                      "W  SOUTH A 33.5S 70.25W 27-MAR-62 00:00:00 -5 \n"
                      "W  NOSIGN A 33.5 70.25W 27-MAR-62 00:00:00 -5\n"
                      "W  NOELEV A 33.5N 70.25E 27-MAR-62 00:00:00\n"
                      "W  BADKIND B 33.5N 70.25E 27-MAR-62 00:00:00 5\n"
                      "U  0\n"
                      "W  UTM 32T 712345 5255555 27-MAR-62 00:00:00 930 In UTM\n");
  ASSERT_EQ(r->list.size(), 4u);
  const auto &m = (*r)[0];
  EXPECT_EQ(m.name, "MUNICH");
  EXPECT_NEAR(Lat(m), 48.125, 1e-9);
  EXPECT_NEAR(Lon(m), 11.5208333, 1e-9);
  EXPECT_EQ(m.elevation, 512);
  EXPECT_EQ(m.comment, "Airfield north");

  const auto &s = (*r)[1];
  EXPECT_NEAR(Lat(s), -33.5, 1e-9);
  EXPECT_NEAR(Lon(s), -70.25, 1e-9);
  EXPECT_EQ(s.elevation, -5);

  EXPECT_FALSE((*r)[2].HasElevation());

  const auto &u = (*r)[3];
  EXPECT_EQ(u.name, "UTM");
  const UTMCoordinates back = ToUTM(u.location);
  EXPECT_EQ(back.zone_number, 32);
  EXPECT_NEAR(back.easting, 712345, 1);
  EXPECT_NEAR(back.northing, 5255555, 1);
  EXPECT_EQ(u.elevation, 930);
  EXPECT_EQ(u.comment, "In UTM");
}

/* The UTM inversion against the forward conversion, all over the grid. */
TEST(WaypointReaders, UTMRoundTrip)
{
  for (double lat = -79.5; lat < 84; lat += 7.3)
    for (double lon = -177; lon < 180; lon += 11.1) {
      const GeoPoint p = GeoPoint::FromDegrees(lon, lat);
      const UTMCoordinates utm = ToUTM(p);
      const GeoPoint back = UTMToGeoPoint(utm.zone_number, utm.zone_letter,
                                          utm.easting, utm.northing);
      EXPECT_LT(p.Distance(back), 1.0) << lat << " " << lon;
    }
}

/* File types by name and content. */
TEST(WaypointReaders, Detect)
{
  TempDir dir;
  struct Case {
    const char *name;
    const char *content;
    WaypointFileType type;
  };
  for (const auto &c : std::initializer_list<Case>{
         {"a.dat", "", WaypointFileType::WINPILOT},
         {"a.ZPW", "", WaypointFileType::WINPILOT},
         {"a.Cup", "", WaypointFileType::SEEYOU},
         {"a.cupx", "", WaypointFileType::SEEYOU_CUPX},
         {"a.wpz", "", WaypointFileType::ZANDER},
         {"a.wpt", "$FormatUTM\n", WaypointFileType::FS},
         {"b.wpt", "OziExplorer Waypoint File Version 1.1\n", WaypointFileType::OZI_EXPLORER},
         {"c.wpt", "G  WGS 84\n", WaypointFileType::COMPE_GPS},
         {"d.wpt", "B  UTF-8\nG  WGS 84\n", WaypointFileType::COMPE_GPS},
         {"e.wpt", "B  UTF-8\nX\n", WaypointFileType::UNKNOWN},
         {"f.wpt", "something else", WaypointFileType::UNKNOWN},
         {"a.txt", "", WaypointFileType::UNKNOWN},
       }) {
    WriteFile(dir / c.name, c.content);
    EXPECT_EQ(DetectWaypointFileType((dir / c.name).c_str()), c.type) << c.name;
  }
  EXPECT_EQ(DetectWaypointFileType((dir / "missing.wpt").c_str()), WaypointFileType::UNKNOWN);

  Waypoints waypoints;
  NullOperationEnvironment env;
  try {
    ReadWaypointFile((dir / "f.wpt").c_str(), waypoints,
                     WaypointFactory(Waypoint::Origin::Primary), env);
    ADD_FAILURE();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Unrecognised waypoint file");
  }

  EXPECT_ANY_THROW(ReadWaypointFile((dir / "missing.dat").c_str(), waypoints,
                                    WaypointFactory(Waypoint::Origin::Primary), env));
}

/* A byte-order mark fixes UTF-8: an invalid line then ends the file with
   an error, and what was read before stays. */
TEST(WaypointReaders, Encoding)
{
  const auto latin1 = Read(WaypointFileType::WINPILOT,
                           "1,48:07.500N,011:31.250E,1M,T,M\xfcnchen,\n");
  ASSERT_EQ(latin1->list.size(), 1u);
  EXPECT_EQ((*latin1)[0].name, "M\xc3\xbcnchen");

  Waypoints waypoints;
  const std::string text = "\xef\xbb\xbf" "1,48:07.500N,011:31.250E,1M,T,First,\n"
    "2,48:07.500N,011:31.250E,1M,T,M\xfcnchen,\n";
  MemoryReader reader(text.data(), text.size());
  NullOperationEnvironment env;
  try {
    ReadWaypointFile(reader, WaypointFileType::WINPILOT, text.size(), waypoints,
                     WaypointFactory(Waypoint::Origin::Primary), env);
    ADD_FAILURE();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Invalid UTF-8");
  }
  waypoints.Optimise();
  EXPECT_EQ(waypoints.size(), 1u);
  EXPECT_NE(waypoints.LookupName("First"), nullptr);
}

/* Every format refuses a file above the limit by its name before
   reading a line of it; at the limit it is read. */
TEST(WaypointReaders, SizeLimit)
{
  const std::string_view cup = "name,code,country,lat,lon,elev,style\n"
    "\"Home\",HOME,DE,4700.000N,00800.000E,400m,1\n";
  for (const auto type : {WaypointFileType::SEEYOU, WaypointFileType::WINPILOT,
                          WaypointFileType::ZANDER, WaypointFileType::FS,
                          WaypointFileType::OZI_EXPLORER, WaypointFileType::COMPE_GPS}) {
    SCOPED_TRACE(int(type));
    Waypoints waypoints;
    NullOperationEnvironment env;
    MemoryReader at_limit(cup.data(), cup.size());
    EXPECT_NO_THROW(ReadWaypointFile(at_limit, type, SizeLimit::WAYPOINT_FILE, waypoints,
                                     WaypointFactory(Waypoint::Origin::Primary), env,
                                     "world.cup"));

    MemoryReader over(cup.data(), cup.size());
    try {
      ReadWaypointFile(over, type, SizeLimit::WAYPOINT_FILE + 1, waypoints,
                       WaypointFactory(Waypoint::Origin::Primary), env, "world.cup");
      ADD_FAILURE() << "not refused";
    } catch (const InputTooLargeError &e) {
      EXPECT_STREQ(e.what(), "world.cup is too large (16777217 bytes; the limit is 16 MiB)");
    }
  }
}
