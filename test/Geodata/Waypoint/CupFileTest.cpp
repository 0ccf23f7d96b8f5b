#include "WaypointTestUtil.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Geodata/Waypoint/CupReader.hpp"
#include "Geodata/Waypoint/CupWriter.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/UserWaypoints.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/IO/Reader.hpp"
#include "Foundation/IO/StringOutputStream.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/Util/Exception.hpp"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace WaypointTest;

namespace {

constexpr const char *OLD_HEADER = "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n";
constexpr const char *NEW_HEADER =
  "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics\n";

struct ReadResult {
  Waypoints waypoints;
  std::vector<WaypointPtr> list; // in file order
  bool task_marker = false;
};

std::vector<WaypointPtr>
InAppendOrder(const Waypoints &waypoints)
{
  std::vector<WaypointPtr> list;
  waypoints.VisitAll([&list](const WaypointPtr &wp) { list.push_back(wp); });
  std::sort(list.begin(), list.end(),
            [](const WaypointPtr &a, const WaypointPtr &b) { return a->id < b->id; });
  return list;
}

std::unique_ptr<ReadResult>
ReadCup(std::string_view text)
{
  auto result = std::make_unique<ReadResult>();
  MemoryReader reader(text.data(), text.size());
  BufferedReader buffered(reader);
  result->task_marker = ParseSeeYouFile(WaypointFactory(Waypoint::Origin::Primary, nullptr, 3),
                                        result->waypoints, buffered, "test.cup");
  result->waypoints.Optimise();
  result->list = InAppendOrder(result->waypoints);
  return result;
}

/** one row of the new layout; null when it was dropped */
WaypointPtr
ReadRow(const std::string &row, const char *header = NEW_HEADER)
{
  static std::vector<std::unique_ptr<ReadResult>> keep;
  auto r = ReadCup(std::string(header) + row + "\n");
  WaypointPtr wp = r->list.size() == 1 ? r->list.front() : nullptr;
  return wp;
}

std::string
WriteOne(const Waypoint &wp)
{
  StringOutputStream sos;
  BufferedOutputStream os(sos);
  WriteCupWaypoint(os, wp);
  os.Flush();
  return sos.GetValue();
}

double
Degrees(Angle a)
{
  return a.Degrees();
}

} // namespace

/* Old and new header layouts; a first row that is no header is data of
   the old layout. */
TEST(CupReader, Layouts)
{
  {
    const auto r = ReadCup(std::string(OLD_HEADER) +
                           "\"Meiersberg\",\"MEIER\",DE,5117.983N,00657.383E,164m,4,130,800m,130.125,\"Flugplatz\"\n");
    ASSERT_EQ(r->list.size(), 1u);
    const auto &wp = *r->list[0];
    EXPECT_EQ(wp.name, "Meiersberg");
    EXPECT_EQ(wp.shortname, "MEIER");
    EXPECT_EQ(wp.radio_frequency.GetKiloHertz(), 130125u);
    EXPECT_EQ(wp.comment, "Flugplatz");
    EXPECT_EQ(wp.runway.length, 800);
    EXPECT_EQ(wp.runway.width, 0);
    EXPECT_EQ(wp.origin, Waypoint::Origin::Primary);
    EXPECT_EQ(wp.file_num, 3);
    EXPECT_FALSE(r->task_marker);
  }

  {
    const auto wp = ReadRow("\"Aigen\",LOXA,AT,4731.980N,01407.980E,649.0m,2,64,925.0m,25m,\"118.000\",\"118.000 AIGEN TOWER\",\"user data\",\"a.jpg;b.jpg\"");
    ASSERT_NE(wp, nullptr);
    EXPECT_EQ(wp->runway.length, 925);
    EXPECT_EQ(wp->runway.width, 25);
    EXPECT_EQ(wp->radio_frequency.GetKiloHertz(), 118000u);
    EXPECT_EQ(wp->comment, "118.000 AIGEN TOWER");
    EXPECT_EQ(wp->details, "user data");
    EXPECT_EQ(wp->files, (std::vector<std::string>{"a.jpg", "b.jpg"}));
  }

  {
    /* no header at all: old layout */
    const auto r = ReadCup("\"A\",,,4807.500N,01131.250E,512m,2,,,123.500,\"desc\"\n");
    ASSERT_EQ(r->list.size(), 1u);
    EXPECT_EQ(r->list[0]->radio_frequency.GetKiloHertz(), 123500u);
    EXPECT_EQ(r->list[0]->comment, "desc");
  }
}

/* Coordinates: three decimals, upper-case hemisphere, minutes below 60.
   Dropped rows are logged with the file and their lines. */
TEST(CupReader, Coordinates)
{
  struct Case {
    const char *lat, *lon;
    bool ok;
    double lat_deg, lon_deg;
  };
  const Case cases[] = {
    {"4807.500N", "01131.250E", true, 48.125, 11 + 31.25 / 60},
    {"3356.767S", "15110.633W", true, -(33 + 56.767 / 60), -(151 + 10.633 / 60)},
    {"0000.000N", "00000.000E", true, 0, 0},
    {"9500.000N", "18500.000E", true, 90, 180},
    {"4807.50N", "01131.250E", false, 0, 0},
    {"4807.5000N", "01131.250E", false, 0, 0},
    {"4807.500n", "01131.250E", false, 0, 0},
    {"4807.500E", "01131.250E", false, 0, 0},
    {"4807.500N", "01131.250N", false, 0, 0},
    {"4875.000N", "01131.250E", false, 0, 0},
    {"4807.500N", "01160.000E", false, 0, 0},
    {"4807N", "01131.250E", false, 0, 0},
    {"-4807.500N", "01131.250E", false, 0, 0},
    {"48x7.500N", "01131.250E", false, 0, 0},
  };

  for (const auto &c : cases) {
    const std::string row = std::string("\"X\",,,") + c.lat + "," + c.lon + ",100m,1";
    const auto wp = ReadRow(row);
    if (!c.ok) {
      EXPECT_EQ(wp, nullptr) << c.lat << " " << c.lon;
      continue;
    }
    ASSERT_NE(wp, nullptr) << c.lat << " " << c.lon;
    EXPECT_NEAR(Degrees(wp->location.latitude), c.lat_deg, 1e-9) << c.lat;
    /* 180° E is the same meridian as 180° W */
    EXPECT_NEAR(std::fabs(Degrees(wp->location.longitude)), std::fabs(c.lon_deg), 1e-9) << c.lon;
  }

  const LogWatch log;
  std::vector<std::string> messages;
  const decltype(add_status_message)::Scoped capture{
    add_status_message, [&](const char *text, const char *data) {
      messages.push_back(std::string{text} + " " + (data != nullptr ? data : ""));
    }};
  const auto r = ReadCup(std::string(NEW_HEADER) +
                         "\"A\",,,4807.500N,01131.250E,,1\n"
                         "\"B\",,,4875.000N,01131.250E,,1\n"
                         "\"C\",,,4807.500N,01131.250E,,1\n"
                         "\"D\",,,4807.50N,01131.250E,,1\n"
                         "\"\",,,4807.500N,01131.250E,,1\n"
                         "\"F\",,,4807.500N\n");
  EXPECT_EQ(r->list.size(), 2u);
  EXPECT_EQ(log.Count("test.cup: skipped 4 unreadable lines: 3, 5, 6, 7"), 1u) << log.Text();
  /* the pilot hears of it once, with the first skipped line */
  EXPECT_EQ(messages, (std::vector<std::string>{
    "Error in file test.cup: skipped 4 unreadable lines, the first is line 3"}));
}

/* Elevation units, the style map, runway data of landables only. */
TEST(CupReader, Fields)
{
  struct ElevationCase {
    const char *field;
    bool has;
    double metres;
  };
  for (const auto &c : std::initializer_list<ElevationCase>{
         {"512m", true, 512}, {"512M", true, 512}, {"1680ft", true, 1680 * 0.3048},
         {"1680FT", true, 1680 * 0.3048}, {"-3.5m", true, -3.5}, {"512", false, 0},
         {"", false, 0}, {"12Ft", false, 0}, {"xm", false, 0}, {"512km", false, 0}}) {
    const auto wp = ReadRow(std::string("\"X\",,,4807.500N,01131.250E,") + c.field + ",1");
    ASSERT_NE(wp, nullptr) << c.field;
    EXPECT_EQ(wp->HasElevation(), c.has) << c.field;
    if (c.has) {
      EXPECT_NEAR(wp->elevation, c.metres, 1e-9) << c.field;
      EXPECT_EQ(wp->elevation_source, ElevationSource::File);
    }
  }

  /* five fields only */
  {
    const auto r = ReadCup("\"X\",,,4807.500N,01131.250E\n");
    ASSERT_EQ(r->list.size(), 1u);
    EXPECT_FALSE(r->list[0]->HasElevation());
    EXPECT_EQ(r->list[0]->type, Waypoint::Type::Turnpoint);
    EXPECT_TRUE(r->list[0]->flags.turn_point);
  }

  using Type = Waypoint::Type;
  struct StyleCase {
    const char *style;
    Type type;
  };
  for (const auto &c : std::initializer_list<StyleCase>{
         {"0", Type::Turnpoint}, {"1", Type::Turnpoint}, {"2", Type::Airport},
         {"3", Type::Landable}, {"4", Type::Airport}, {"5", Type::Airport},
         {"6", Type::MountainPass}, {"7", Type::MountainTop}, {"8", Type::TransmitterMast},
         {"9", Type::Vor}, {"10", Type::Ndb}, {"11", Type::Tower}, {"12", Type::Dam},
         {"13", Type::Tunnel}, {"14", Type::Bridge}, {"15", Type::PowerPlant},
         {"16", Type::Castle}, {"17", Type::Intersection}, {"18", Type::Marker},
         {"19", Type::ControlPoint}, {"20", Type::PgTakeOff}, {"21", Type::PgLandingZone},
         {"22", Type::Turnpoint}, {"", Type::Turnpoint}, {"x", Type::Turnpoint},
         {"-2", Type::Turnpoint}}) {
    const auto wp = ReadRow(std::string("\"X\",,,4807.500N,01131.250E,1m,") + c.style);
    ASSERT_NE(wp, nullptr) << c.style;
    EXPECT_EQ(wp->type, c.type) << c.style;
    EXPECT_TRUE(wp->flags.turn_point);
  }

  struct RunwayCase {
    const char *style, *dir, *len, *width, *freq;
    unsigned direction, length, width_m, khz;
  };
  for (const auto &c : std::initializer_list<RunwayCase>{
         {"2", "130", "1200m", "30m", "123.500", 130, 1200, 30, 123500},
         {"3", "360", "3937ft", "0.5nm", "122.805", 0, 1200, 926, 122805},
         {"3", "361", "0m", "40000m", "136.990", 0xffff, 0, 0, 136990},
         {"2", "-5", "1200", "1ml", "137.000", 0xffff, 0, 1609, 0},
         {"2", "", "30000m", "30001m", "", 0xffff, 30000, 0, 0},
         {"2", "90.5", "1200M", "20FT", "118.02", 0xffff, 1200, 6, 0},
         /* runway data of other types is not read */
         {"1", "130", "1200m", "30m", "123.500", 0xffff, 0, 0, 0},
       }) {
    const auto wp = ReadRow(std::string("\"X\",,,4807.500N,01131.250E,1m,") + c.style +
                            "," + c.dir + "," + c.len + "," + c.width + "," + c.freq + ",\"d\"");
    ASSERT_NE(wp, nullptr);
    EXPECT_EQ(wp->runway.direction, c.direction) << c.dir;
    EXPECT_EQ(wp->runway.length, c.length) << c.len;
    EXPECT_EQ(wp->runway.width, c.width_m) << c.width;
    EXPECT_EQ(wp->radio_frequency.IsDefined() ? wp->radio_frequency.GetKiloHertz() : 0u,
              c.khz) << c.freq;
  }

  /* in the old layout, column 9 is the frequency, not the width */
  {
    const auto wp = ReadRow("\"X\",,,4807.500N,01131.250E,1m,2,,800m,123.500,\"d\"", OLD_HEADER);
    ASSERT_NE(wp, nullptr);
    EXPECT_EQ(wp->runway.width, 0);
    EXPECT_EQ(wp->radio_frequency.GetKiloHertz(), 123500u);
  }
}

/* Descriptions, user data, pictures, quoting, comments, Latin-1. */
TEST(CupReader, TextsAndQuoting)
{
  const auto hotspot = ReadRow("\"Ridge\",,,4807.500N,01131.250E,1m,7,,,,,\"Hotspot over the ridge\"");
  ASSERT_NE(hotspot, nullptr);
  EXPECT_EQ(hotspot->type, Waypoint::Type::ThermalHotspot);
  EXPECT_EQ(hotspot->comment, "Hotspot over the ridge");

  const auto not_hotspot = ReadRow("\"Ridge\",,,4807.500N,01131.250E,1m,7,,,,,\"hotspot\"");
  ASSERT_NE(not_hotspot, nullptr);
  EXPECT_EQ(not_hotspot->type, Waypoint::Type::MountainTop);

  const auto quoted = ReadRow("\"A, \"\"B\"\"\",\"C,D\",,4807.500N,01131.250E,1m,1,,,,,\"x, y\",\"line 1\nline 2\",\"z.jpg;a.jpg;;m.png\"");
  ASSERT_NE(quoted, nullptr);
  EXPECT_EQ(quoted->name, "A, \"B\"");
  EXPECT_EQ(quoted->shortname, "C,D");
  EXPECT_EQ(quoted->comment, "x, y");
  EXPECT_EQ(quoted->details, "line 1\nline 2");
  EXPECT_EQ(quoted->files, (std::vector<std::string>{"z.jpg", "a.jpg", "m.png"}));

  /* Latin-1 names become UTF-8 */
  const auto latin1 = ReadRow("\"M\xfcnchen\",\"M\xdc\",,4807.500N,01131.250E,1m,1");
  ASSERT_NE(latin1, nullptr);
  EXPECT_EQ(latin1->name, "M\xc3\xbcnchen");
  EXPECT_EQ(latin1->shortname, "M\xc3\x9c");

  const auto r = ReadCup(std::string(NEW_HEADER) +
                         "* a comment\n"
                         "\n"
                         "\"A\",,,4807.500N,01131.250E,1m,1\n"
                         "*\"x\",,,4807.500N,01131.250E,1m,1\n"
                         "-----related tasks-----\n"
                         "\"B\",,,4807.500N,01131.250E,1m,1\n");
  EXPECT_TRUE(r->task_marker);
  ASSERT_EQ(r->list.size(), 1u);
  EXPECT_EQ(r->list[0]->name, "A");
}

TEST(CupReader, Distances)
{
  struct Case {
    const char *text;
    std::optional<double> cup;
    double task;
  };
  for (const auto &c : std::initializer_list<Case>{
         {"1200m", 1200., 1200}, {"1200M", 1200., 1200}, {"3ft", 3 * 0.3048, 0},
         {"2nm", 3704., 3704}, {"2NM", 3704., 3704}, {"1ml", 1609.344, 1609.344},
         {"1ML", 1609.344, 1609.344}, {"1200", std::nullopt, 1200},
         {"m", std::nullopt, 0}, {"1.5km", std::nullopt, 0}, {"", std::nullopt, 0},
         {"abc", std::nullopt, 0}}) {
    EXPECT_EQ(ParseCupDistance(c.text), c.cup) << c.text;
    EXPECT_DOUBLE_EQ(ParseCupTaskDistance(c.text), c.task) << c.text;
  }
}

/* The real files: every row is read, the task sections end the reading,
   nothing is skipped. */
TEST(CupReader, RealFiles)
{
  struct Case {
    const char *name;
    std::size_t count;
  };
  for (const auto &c : {Case{"cu20.cup", 1887}, Case{"SAlps21v5.cup", 722},
                        Case{"aerofiles-simple.cup", 8}}) {
    const LogWatch log;
    Waypoints waypoints;
    NullOperationEnvironment env;
    const std::string path = std::string(ZEPLOR_SHARED_DATA_DIR "/waypoints/") + c.name;
    ReadWaypointFile(path.c_str(), waypoints, WaypointFactory(Waypoint::Origin::Primary),
                     env);
    waypoints.Optimise();
    EXPECT_EQ(waypoints.size(), c.count) << c.name;
    EXPECT_EQ(log.Count("skipped"), 0u) << log.Text();
  }

  Waypoints waypoints;
  NullOperationEnvironment env;
  ReadWaypointFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup", waypoints,
                   WaypointFactory(Waypoint::Origin::Primary), env);
  waypoints.Optimise();
  const auto aigen = waypoints.LookupName("LOXA");
  ASSERT_NE(aigen, nullptr);
  EXPECT_EQ(aigen->name, "Aigen");
  EXPECT_EQ(aigen->type, Waypoint::Type::Airport);
  EXPECT_EQ(aigen->runway.direction, 64);
  EXPECT_EQ(aigen->runway.length, 925);
  EXPECT_EQ(aigen->radio_frequency.GetKiloHertz(), 118000u);
  EXPECT_NEAR(aigen->elevation, 649, 1e-9);
  EXPECT_NEAR(aigen->location.latitude.Degrees(), 47 + 31.98 / 60, 1e-9);
}

/* Writing single waypoints. */
TEST(CupWriter, Waypoint)
{
  Waypoint wp(GeoPoint::FromDegrees(0, -0.5 / 60));
  wp.name = "Say \"hi\"";
  EXPECT_EQ(WriteOne(wp),
            "\"Say \"\"hi\"\"\",\"\",,0000.500S,00000.000E,,1,,,,,\"\",\"\",\"\"\n");

  Waypoint field(GeoPoint::FromDegrees(-(11 + 31.25 / 60), 48 + 7.5 / 60));
  field.name = "Field";
  field.shortname = "FLD";
  field.type = Waypoint::Type::Airport;
  field.SetElevation(511.9);
  field.runway.direction = 70;
  field.runway.length = 850;
  field.runway.width = 25;
  field.radio_frequency = RadioFrequency::FromKiloHertz(122805);
  field.comment = "c";
  field.details = "d";
  field.files = {"a.jpg", "b.jpg"};
  EXPECT_EQ(WriteOne(field),
            "\"Field\",\"FLD\",,4807.500N,01131.250W,511M,2,070,850M,025M,\"122.805\",\"c\",\"d\",\"a.jpg;b.jpg\"\n");

  field.flags.home = true;
  field.runway = {};
  field.radio_frequency = RadioFrequency::Null();
  field.elevation_source = ElevationSource::None;
  EXPECT_EQ(WriteOne(field),
            "\"Field\",\"FLD\",,4807.500N,01131.250W,,4,,,,,\"c\",\"d\",\"a.jpg;b.jpg\"\n");

  /* runway data only for landables; no style for a hotspot; rounding of
     the thousandths of a minute */
  Waypoint hotspot(GeoPoint::FromDegrees(179.99999999, 89.9999999));
  hotspot.type = Waypoint::Type::ThermalHotspot;
  hotspot.runway = {90, 800, 20};
  hotspot.SetElevation(-0.7, ElevationSource::Terrain);
  EXPECT_EQ(WriteOne(hotspot),
            "\"\",\"\",,9000.000N,18000.000E,0M,,,,,,\"\",\"\",\"\"\n");
}

/* A file written by us reads back with the same fields, the runway
   width included. */
TEST(CupWriter, RoundTrip)
{
  Waypoints source;
  auto add = [&source](Waypoint wp) { return source.Append(std::move(wp)); };

  Waypoint a(GeoPoint::FromDegrees(11 + 31.25 / 60, 48 + 7.5 / 60));
  a.name = "Airfield \"North\", A";
  a.shortname = "AFN";
  a.type = Waypoint::Type::Airport;
  a.origin = Waypoint::Origin::User;
  a.SetElevation(512);
  a.runway = {130, 1200, 30};
  a.radio_frequency = RadioFrequency::FromKiloHertz(123500);
  a.comment = "runway 13/31";
  a.details = "first line\nsecond line";
  a.files = {"x.jpg", "y.png"};
  add(a);

  Waypoint b(GeoPoint::FromDegrees(-70.5, -33.25));
  b.name = "Paso";
  b.type = Waypoint::Type::MountainPass;
  b.origin = Waypoint::Origin::User;
  add(b);

  Waypoint c(GeoPoint::FromDegrees(8, 46));
  c.name = "Other file";
  c.origin = Waypoint::Origin::Primary;
  add(c);
  source.Optimise();

  StringOutputStream sos;
  BufferedOutputStream os(sos);
  WriteCupFile(os, source, Waypoint::Origin::User);
  os.Flush();

  const auto r = ReadCup(sos.GetValue());
  ASSERT_EQ(r->list.size(), 2u);
  for (const auto &read : r->list) {
    const Waypoint &orig = read->name == a.name ? a : b;
    EXPECT_EQ(read->name, orig.name);
    EXPECT_EQ(read->shortname, orig.shortname);
    EXPECT_NEAR(read->location.latitude.Degrees(), orig.location.latitude.Degrees(), 1e-6);
    EXPECT_NEAR(read->location.longitude.Degrees(), orig.location.longitude.Degrees(), 1e-6);
    EXPECT_EQ(read->HasElevation(), orig.HasElevation());
    EXPECT_EQ(read->elevation, orig.elevation);
    EXPECT_EQ(read->type, orig.type);
    EXPECT_EQ(read->runway, orig.runway);
    EXPECT_EQ(read->radio_frequency, orig.radio_frequency);
    EXPECT_EQ(read->comment, orig.comment);
    EXPECT_EQ(read->details, orig.details);
    EXPECT_EQ(read->files, orig.files);
  }
}

/* "user.cup": the header before the first waypoint, appends after it, a
   rewrite by the editor that keeps every field. */
TEST(UserWaypoints, AppendAndSave)
{
  DataDirectory();
  const std::string path = GetUserWaypointsPath().c_str();
  std::filesystem::remove(path);

  unsigned suspended = 0, resumed = 0;
  const decltype(suspend_all_threads)::Scoped s(suspend_all_threads, [&] { ++suspended; });
  const decltype(resume_all_threads)::Scoped r(resume_all_threads, [&] {
    EXPECT_EQ(suspended, resumed + 1);
    ++resumed;
  });

  Waypoints waypoints;
  Waypoint wp(GeoPoint::FromDegrees(11, 48));
  wp.name = "Mark 1";
  wp.origin = Waypoint::Origin::User;
  const auto first = AppendUserWaypoint(waypoints, std::move(wp));
  EXPECT_EQ(waypoints.LookupName("Mark 1"), first);
  EXPECT_TRUE(waypoints.IsOptimised() || waypoints.size() == 1);

  Waypoint wp2(GeoPoint::FromDegrees(11.5, 48.5));
  wp2.name = "Field";
  wp2.type = Waypoint::Type::Landable;
  wp2.runway = {90, 300, 15};
  wp2.origin = Waypoint::Origin::User;
  AppendUserWaypoint(waypoints, std::move(wp2));
  EXPECT_EQ(suspended, 2u);
  EXPECT_EQ(resumed, 2u);

  const std::string text = ReadFile(path);
  EXPECT_EQ(text,
            std::string(NEW_HEADER) +
            "\"Mark 1\",\"\",,4800.000N,01100.000E,,1,,,,,\"\",\"\",\"\"\n"
            "\"Field\",\"\",,4830.000N,01130.000E,,3,090,300M,015M,,\"\",\"\",\"\"\n");

  /* the editor's rewrite, read back through the file reader */
  SaveUserWaypoints(waypoints);
  Waypoints reread;
  NullOperationEnvironment env;
  ReadWaypointFile(path.c_str(), reread, WaypointFactory(Waypoint::Origin::User), env);
  reread.Optimise();
  const auto field = reread.LookupName("Field");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->runway, (Runway{90, 300, 15}));
  EXPECT_EQ(reread.size(), 2u);
  std::filesystem::remove(path);
}

/* A failed write keeps the waypoint, logs the error and shows it to the
   pilot. */
TEST(UserWaypoints, AppendFailure)
{
  DataDirectory();
  const std::string path = GetUserWaypointsPath().c_str();
  std::filesystem::remove(path);
  /* a directory in the file's place cannot be appended to (also not by
     root) */
  std::filesystem::create_directory(path);

  std::vector<std::string> messages;
  const decltype(add_status_message)::Scoped status(add_status_message,
                                                    [&](const char *text, const char *) {
    messages.emplace_back(text);
  });

  const LogWatch log;
  Waypoints waypoints;
  Waypoint wp(GeoPoint::FromDegrees(11, 48));
  wp.name = "Mark";
  wp.origin = Waypoint::Origin::User;
  const auto result = AppendUserWaypoint(waypoints, std::move(wp));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(waypoints.LookupName("Mark"), result);
  EXPECT_EQ(messages, std::vector<std::string>{"Failed to save waypoints"});
  EXPECT_EQ(log.Count("Failed to save waypoints: "), 1u) << log.Text();

  /* the editor's save reports its failure to the caller */
  EXPECT_ANY_THROW(SaveUserWaypoints(waypoints));

  std::filesystem::remove(path);
}

/* A "user.cup" in the old place (the data directory itself) is the one
   appended to, so that the loader, which prefers nothing else, keeps
   reading every user waypoint. */
TEST(UserWaypoints, OldPlace)
{
  const auto &dir = DataDirectory();
  const std::string old_path = dir / "user.cup";
  const std::string new_path = dir / "waypoints/user.cup";
  std::filesystem::remove(new_path);
  WriteFile(old_path, std::string(NEW_HEADER) +
            "\"Old\",\"\",,4800.000N,01100.000E,,1,,,,,\"\",\"\",\"\"\n");

  Waypoints waypoints;
  Waypoint wp(GeoPoint::FromDegrees(11.5, 48.5));
  wp.name = "New";
  const auto added = AppendUserWaypoint(waypoints, std::move(wp));
  EXPECT_EQ(added->origin, Waypoint::Origin::User);

  EXPECT_FALSE(std::filesystem::exists(new_path));
  const std::string text = ReadFile(old_path);
  EXPECT_NE(text.find("\"Old\""), text.npos);
  EXPECT_NE(text.find("\"New\""), text.npos);
  std::filesystem::remove(old_path);
}

namespace {

/** a reader that fails where the text ends */
class FailingReader final : public Reader {
  std::string_view rest;

public:
  explicit FailingReader(std::string_view text) noexcept :rest(text) {}

  uint64_t GetSize() const noexcept override {
    return 0;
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
 * Everything one read gives, in order, as text: each waypoint in id
 * order with every field (the location as bits), the over-long records,
 * the logged skipped lines, the result or the error, and the reader's
 * line number.
 */
std::vector<std::string>
ReadLog(std::string_view text, unsigned threads, bool fail_at_end = false)
{
  std::vector<std::string> log;
  const LogWatch watch;
  MemoryReader memory(text.data(), text.size());
  FailingReader failing(text);
  BufferedReader reader(fail_at_end ? static_cast<Reader &>(failing)
                        : static_cast<Reader &>(memory));
  reader.SetOverlongHandler([&log](unsigned line) {
    log.push_back("over-long line " + std::to_string(line));
  });

  /* tiny pieces: every line is a cut */
  SeeYouReadOptions options;
  options.threads = threads;
  options.min_piece = 1;
  Waypoints waypoints;
  try {
    const bool marker = ParseSeeYouFile(WaypointFactory(Waypoint::Origin::Primary, nullptr, 3),
                                        waypoints, reader, "test.cup", options);
    log.push_back(marker ? "marker" : "end");
  } catch (...) {
    log.push_back("thrown " + GetFullMessage(std::current_exception()));
  }
  log.push_back("line " + std::to_string(reader.GetLineNumber()));

  const std::string logged = watch.Text();
  for (auto p = logged.find("test.cup: skipped"); p != logged.npos;
       p = logged.find("test.cup: skipped", p + 1))
    log.push_back(logged.substr(p, logged.find('\n', p) - p));

  waypoints.Optimise();
  for (const WaypointPtr &wp : InAppendOrder(waypoints)) {
    std::string files;
    for (const std::string &f : wp->files)
      files += f + ";";
    log.push_back(fmt::format("{} [{}] [{}] [{}] [{}] [{}] {:x} {:x} {} {} {} {} {} {} {} {} {}",
                              wp->id, wp->name, wp->shortname, wp->comment, wp->details, files,
                              std::bit_cast<uint64_t>(wp->location.longitude.Radians()),
                              std::bit_cast<uint64_t>(wp->location.latitude.Radians()),
                              wp->elevation, int(wp->elevation_source), int(wp->type),
                              wp->runway.direction, wp->runway.length, wp->runway.width,
                              wp->radio_frequency.GetRaw(), wp->flags.turn_point,
                              int(wp->origin)));
  }
  return log;
}

} // namespace

/* the pieces read on other threads must give what reading row by row
   gives: the same waypoints and ids, decoded texts, skipped lines, errors
   and line numbers */
TEST(CupReader, ParallelReadIsSerialRead)
{
  const std::string real = ReadFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup");
  const std::string alps = ReadFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/SAlps21v5.cup");
  ASSERT_FALSE(real.empty());
  ASSERT_NE(alps.find("-----Related Tasks-----"), alps.npos);

  const std::string landable = "\"Field\",FLD,DE,4807.500N,01131.250E,512m,3,090,800m,30m,\"123.500\",";
  const std::string texts[] = {
    real,
    /* the task section ends the reading */
    alps,
    /* quoted line ends inside fields (cuts in the middle of a row), rows
       skipped between pieces, comments, the marker in a later piece */
    std::string(NEW_HEADER) + landable + "\"two\nlines\",,\n" +
    "\"B\",,,4807.500N,01131.250E,,1\n" + "\"C\",,,4875.000N,01131.250E,,1\n" +
    "* a comment\n\n\"D\",\"x\ny\nz\",,4807.500N,01131.250E,1680ft,2,360,1200m\n" +
    "short,row\n" + landable + "\"Hotspot\",\"u\",\"a.jpg;b.jpg\"\n" +
    "\"E\",,,4807.500N\n" + landable + "\"\"\"quoted\"\"\",,\n" +
    "-----related tasks-----\n\"Task\",\"B\",\"C\"\n\"F\",,,4807.500N,01131.250E,,1\n",
    /* the old layout; a Latin-1 name in a later piece makes later UTF-8
       Latin-1 too */
    std::string(OLD_HEADER) + "\"A\xc3\xbc\",,,4807.500N,01131.250E,,1\n" +
    "\"B\",,,4807.500N,01131.250E,,1\n" + "\"M\xfchle\",,,4807.500N,01131.250E,,1\n" +
    "\"D\xc3\xbc\",\"\xe9\",,4807.500N,01131.250E,,1,,,,\"\xc3\xbc\"\n",
    /* a byte-order mark fixes UTF-8: a bad name later is an error, the
       rows before it stay */
    "\xef\xbb\xbf" + std::string(NEW_HEADER) + "\"A\xc3\xbc\",,,4807.500N,01131.250E,,1\n" +
    "\"B\",,,4807.500N,01131.250E,,1\n" + "\"x\",,,4807.500N\n" +
    "\"M\xfchle\",,,4807.500N,01131.250E,,1\n" + "\"D\",,,4807.500N,01131.250E,,1\n",
    /* a byte-order mark before a first row of data; CR LF ends; a record
       too long for the reader; no end at the last line */
    "\xef\xbb\xbf\"A\",,,4807.500N,01131.250E,,1\r\n\"B\",,,4807.500N,01131.250E,,1\r\n"
    "\"" + std::string(600000, 'x') + "\",,,4807.500N,01131.250E,,1\r\n"
    "\"C\",,,4807.500N,01131.250E,,1\r\n\"D\",,,4807.500N,01131.250E,,1",
    /* a quoted field that never ends */
    std::string(NEW_HEADER) + "\"A\",,,4807.500N,01131.250E,,1\n" +
    "\"B\",,,4807.500N,01131.250E,,1,,,,,\"open\n\"\"C\"\",,,4807.500N,01131.250E,,1\n",
  };

  for (const std::string &text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    const auto serial = ReadLog(text, 1);
    EXPECT_EQ(ReadLog(text, 4), serial);
    EXPECT_EQ(ReadLog(text, 3), serial);

    /* a read error: the rows before it count, then the error */
    const auto failed = ReadLog(text, 1, true);
    EXPECT_EQ(ReadLog(text, 4, true), failed);
  }

  /* the cases above are what they claim to be */
  const auto contains = [](const std::vector<std::string> &log, std::string_view part) {
    return std::any_of(log.begin(), log.end(), [part](const std::string &s) {
      return s.find(part) != s.npos;
    });
  };
  EXPECT_TRUE(contains(ReadLog(texts[0], 1), "[Aigen] [LOXA]"));
  EXPECT_TRUE(contains(ReadLog(texts[1], 1), "marker"));
  const auto mixed = ReadLog(texts[2], 1);
  EXPECT_TRUE(contains(mixed, "[two\nlines]"));
  EXPECT_TRUE(contains(mixed, "[x\ny\nz]"));
  EXPECT_TRUE(contains(mixed, "test.cup: skipped 3 unreadable lines: 5, 11, 13"));
  EXPECT_TRUE(contains(mixed, "marker"));
  EXPECT_TRUE(contains(mixed, "line 15"));
  EXPECT_FALSE(contains(mixed, "[F]"));
  const auto latin1 = ReadLog(texts[3], 1);
  EXPECT_TRUE(contains(latin1, "[A\xc3\xbc]"));
  EXPECT_TRUE(contains(latin1, "[M\xc3\xbchle]"));
  EXPECT_TRUE(contains(latin1, "[D\xc3\x83\xc2\xbc] [\xc3\xa9]"));
  const auto marked = ReadLog(texts[4], 1);
  EXPECT_TRUE(contains(marked, "thrown Invalid UTF-8"));
  EXPECT_TRUE(contains(marked, "[B]"));
  EXPECT_FALSE(contains(marked, "[D]"));
  const auto overlong = ReadLog(texts[5], 1);
  EXPECT_TRUE(contains(overlong, "over-long line 3"));
  EXPECT_TRUE(contains(overlong, "[\"A\"]"));
  EXPECT_TRUE(contains(overlong, "[D]"));
  EXPECT_TRUE(contains(ReadLog(texts[6], 1), "thrown CSV file ended in middle of quoted field"));
  EXPECT_TRUE(contains(ReadLog(texts[3], 1, true), "thrown Read failed"));
}
