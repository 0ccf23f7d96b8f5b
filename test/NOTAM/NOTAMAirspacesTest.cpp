#include "support/LogWatch.hpp"
#include "Geodata/Airspace/AirspaceTestUtil.hpp"
#include "NOTAM/NOTAMAirspaces.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using TestUtil::LogWatch;
using namespace std::chrono_literals;

namespace {

const TimePoint now = TimePoint{} + 1800000000s;
const GeoPoint zurich = GeoPoint::FromDegrees(8.55, 47.46);

NOTAMSettings
Settings()
{
  NOTAMSettings s;
  s.SetDefaults();
  s.enabled = true;
  s.hidden_qcodes = "";
  s.max_radius_m = 0;
  return s;
}

NOTAM
Circle(std::string id, double radius_m, GeoPoint center = zurich)
{
  NOTAM n;
  n.id = std::move(id);
  n.number = n.id + "/26";
  n.geometry.type = NOTAM::NOTAMGeometry::Type::CIRCLE;
  n.geometry.center = center;
  n.geometry.radius_m = radius_m;
  n.effective_start = now - 1h;
  n.effective_end = now + 1h;
  return n;
}

NOTAM
Point(std::string id)
{
  NOTAM n = Circle(std::move(id), 0);
  n.geometry.type = NOTAM::NOTAMGeometry::Type::POINT;
  return n;
}

NOTAM
Polygon(std::string id, std::vector<GeoPoint> points)
{
  NOTAM n = Circle(std::move(id), 0);
  n.geometry.type = NOTAM::NOTAMGeometry::Type::POLYGON;
  n.geometry.points = std::move(points);
  return n;
}

/** The database of the OpenAir format's own example file. */
struct FileAirspaces : AirspaceTest::Parsed {
  FileAirspaces() {
    AirspaceTest::ParseText(*this, TestUtil::ReadFile(ZEPLOR_SHARED_DATA_DIR
                                                      "/airspace/sample.txt"));
  }

  unsigned CountNOTAMs() const {
    unsigned n = 0;
    for (const Airspace &a : airspaces.QueryAll())
      if (a.GetAirspace().GetType() == AbstractAirspace::NOTAM_TYPE)
        ++n;
    return n;
  }
};

} // namespace

TEST(NOTAMFilter, Reasons)
{
  struct Case {
    const char *what;
    NOTAM notam;
    std::function<void(NOTAMSettings &)> settings;
    unsigned reasons;
  };

  NOTAM ifr = Circle("I", 1000);
  ifr.traffic = "I";
  NOTAM ifr_vfr = Circle("IV", 1000);
  ifr_vfr.traffic = "IV";
  NOTAM ends_now = Circle("end", 1000);
  ends_now.effective_end = now;
  NOTAM ended = Circle("ended", 1000);
  ended.effective_end = now - 1s;
  NOTAM permanent = ended;
  permanent.is_permanent = true;
  NOTAM future = Circle("future", 1000);
  future.effective_start = now + 1s;
  NOTAM qarlc = Circle("qa", 1000);
  qarlc.selection_code = "QARLC";
  NOTAM qkkkk = Circle("qk", 1000);
  qkkkk.selection_code = "QKKKK";
  NOTAM qob = Circle("qob", 1000);
  qob.selection_code = "QOB";
  NOTAM large = Circle("large", 60000);

  using namespace NOTAMFilterReason;
  const auto none = [](NOTAMSettings &) {};
  const Case cases[] = {
    {"IFR only", ifr, none, IFR_ONLY},
    {"IFR shown", ifr, [](NOTAMSettings &s) { s.show_ifr = true; }, 0},
    {"IFR and VFR", ifr_vfr, none, 0},
    {"ends now", ends_now, none, 0},
    {"ended a second ago", ended, none, NOT_EFFECTIVE},
    {"ended, all shown", ended, [](NOTAMSettings &s) { s.show_only_effective = false; }, 0},
    {"permanent", permanent, none, 0},
    {"not yet", future, none, NOT_EFFECTIVE},
    {"radius 0 filters nothing", large, none, 0},
    {"radius over the maximum", large, [](NOTAMSettings &s) { s.max_radius_m = 59999; }, RADIUS},
    {"radius at the maximum", large, [](NOTAMSettings &s) { s.max_radius_m = 60000; }, 0},
    {"qa hides QARLC", qarlc, [](NOTAMSettings &s) { s.hidden_qcodes = "qa, QK"; }, HIDDEN_QCODE},
    {"QK hides QKKKK", qkkkk, [](NOTAMSettings &s) { s.hidden_qcodes = "qa, QK"; }, HIDDEN_QCODE},
    {"QOBTT does not hide QOB", qob, [](NOTAMSettings &s) { s.hidden_qcodes = "QOBTT"; }, 0},
    {"no Q-code never hidden", Circle("x", 10), [](NOTAMSettings &s) { s.hidden_qcodes = "Q"; }, 0},
    {"several", [&]{ NOTAM n = ended; n.traffic = "I"; n.selection_code = "QAXX"; return n; }(),
     [](NOTAMSettings &s) { s.hidden_qcodes = "QA"; }, IFR_ONLY | NOT_EFFECTIVE | HIDDEN_QCODE},
  };

  for (const auto &c : cases) {
    NOTAMSettings s = Settings();
    c.settings(s);
    EXPECT_EQ(GetNOTAMFilterReasons(c.notam, s, now), c.reasons) << c.what;
    EXPECT_EQ(IsNOTAMDisplayed(c.notam, s, now), c.reasons == 0) << c.what;
  }
}

TEST(NOTAMFilter, HiddenQCodeTokens)
{
  struct Case {
    const char *code, *list;
    bool hidden;
  } cases[] = {
    {"QOBTT", "QOB", true},
    {"qobce", "QOB", true},
    {"QOB", "QOBTT", false},
    {"QARLC", "\tqa,,  QK ", true},
    {"QMRLC", "QA QK", false},
    {"", "QA", false},
    {"QA", "", false},
    {"QA", " , \t", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MatchesHiddenQCode(c.code, c.list), c.hidden) << c.code << " / " << c.list;
}

TEST(NOTAMFilter, StatsCountEachReason)
{
  NOTAM ifr_ended = Circle("a", 10);
  ifr_ended.traffic = "I";
  ifr_ended.effective_end = now - 1s;
  NOTAM large = Circle("b", 5000);
  const std::vector<NOTAM> list{ifr_ended, large, Circle("c", 10)};

  NOTAMSettings s = Settings();
  s.max_radius_m = 1000;
  const auto stats = CountNOTAMFilterStats(list, s, now);
  EXPECT_EQ(stats.total, 3u);
  EXPECT_EQ(stats.ifr_only, 1u);
  EXPECT_EQ(stats.not_effective, 1u);
  EXPECT_EQ(stats.radius, 1u);
  EXPECT_EQ(stats.hidden_qcode, 0u);
  EXPECT_EQ(stats.shown, 1u);
}

TEST(NOTAMConversion, Shapes)
{
  const LogWatch log;
  const GeoPoint a = GeoPoint::FromDegrees(8.5, 47.4);
  const GeoPoint b = GeoPoint::FromDegrees(8.6, 47.4);
  const GeoPoint c = GeoPoint::FromDegrees(8.55, 47.5);

  struct Case {
    const char *what;
    NOTAM notam;
    bool for_details;
    /** 0: no airspace; else the circle radius (-1: a polygon) */
    double radius;
    const char *message;
  };
  NOTAM bad_point = Point("P2");
  bad_point.geometry.center = GeoPoint::Invalid();
  NOTAM bad_polygon = Polygon("G3", {a, b, GeoPoint::Invalid()});
  NOTAM unknown = Circle("U", 10);
  unknown.geometry.type = NOTAM::NOTAMGeometry::Type(7);

  const Case cases[] = {
    {"point", Point("P1"), false, 500, nullptr},
    {"point without position", bad_point, false, 0,
     "NOTAM: Invalid point coordinates for NOTAM P2/P2/26, skipping"},
    {"largest circle", Circle("C1", 1000000), false, 1000000, nullptr},
    {"too large for the map", Circle("C2", 1000000.1), false, 0,
     "NOTAM: Circle radius 1000000.1 exceeds max 1000000 for NOTAM C2/C2/26, skipping"},
    {"too large, capped for details", Circle("C3", 1000000.1), true, 1000000,
     "NOTAM: Circle radius 1000000.1 exceeds max 1000000 for NOTAM C3/C3/26, capping for details"},
    {"zero radius", Circle("C4", 0), false, 0,
     "NOTAM: Invalid circle radius 0.0 for NOTAM C4/C4/26, skipping"},
    {"NaN radius", Circle("C5", std::nan("")), false, 0,
     "NOTAM: Invalid circle radius nan for NOTAM C5/C5/26, skipping"},
    {"circle without centre", Circle("C6", 100, GeoPoint::Invalid()), false, 0,
     "NOTAM: Invalid circle coordinates for NOTAM C6/C6/26, skipping"},
    {"closed triangle of 4 points", Polygon("G1", {a, b, c, a}), false, -1, nullptr},
    {"two points", Polygon("G2", {a, b}), false, 0,
     "NOTAM: Invalid polygon with 2 points for NOTAM G2/G2/26, skipping (minimum 3 required)"},
    {"invalid point", bad_polygon, false, 0,
     "NOTAM: Invalid polygon point coordinates for NOTAM G3/G3/26, skipping"},
    {"unknown type", unknown, false, 0,
     "NOTAM: Unknown geometry type 7 for NOTAM U/U/26, skipping"},
  };

  for (const auto &c : cases) {
    const auto airspace = ConvertNOTAMToAirspace(c.notam, c.for_details);
    if (c.radius == 0) {
      EXPECT_EQ(airspace, nullptr) << c.what;
    } else {
      ASSERT_NE(airspace, nullptr) << c.what;
      if (c.radius > 0) {
        const auto *circle = dynamic_cast<const AirspaceCircle *>(airspace.get());
        ASSERT_NE(circle, nullptr) << c.what;
        EXPECT_DOUBLE_EQ(circle->GetRadius(), c.radius) << c.what;
      } else {
        EXPECT_EQ(airspace->GetShape(), AirspaceShape::POLYGON) << c.what;
        EXPECT_TRUE(airspace->Inside(GeoPoint::FromDegrees(8.55, 47.43))) << c.what;
      }
    }
    if (c.message != nullptr) {
      EXPECT_EQ(log.Count(c.message), 1u) << c.what;
    }
  }
}

TEST(NOTAMConversion, Fields)
{
  struct Case {
    const char *text, *number, *id;
    const char *name, *station;
  } cases[] = {
    {"PARACHUTE JUMPING", "A1234/26", "x1", "PARACHUTE JUMPING", "A1234/26"},
    {"", "A1234/26", "x1", "A1234/26", "A1234/26"},
    {"", "", "x1", "NOTAM x1", "x1"},
  };
  for (const auto &c : cases) {
    NOTAM n = Circle(c.id, 2000);
    n.text = c.text;
    n.number = c.number;
    const auto a = ConvertNOTAMToAirspace(n, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetName(), c.name);
    EXPECT_EQ(a->GetStation(), c.station);
    EXPECT_EQ(a->GetClass(), AirspaceClass::UNCLASSIFIED);
    EXPECT_EQ(a->GetType(), AirspaceClass::NOTAM);
    EXPECT_EQ(a->GetNotamKey(), std::optional<std::string_view>{c.station});
    EXPECT_TRUE(a->IsActive());
  }

  /* no limits: MSL 0 to 20000 m; given ones pass through */
  NOTAM open = Circle("o", 2000);
  auto a = ConvertNOTAMToAirspace(open, false);
  EXPECT_EQ(a->GetBase().reference, AltitudeDatum::MSL);
  EXPECT_EQ(a->GetBase().altitude, 0);
  EXPECT_EQ(a->GetBase().flight_level, 0);
  EXPECT_EQ(a->GetBase().altitude_above_terrain, 0);
  EXPECT_EQ(a->GetTop().reference, AltitudeDatum::MSL);
  EXPECT_EQ(a->GetTop().altitude, 20000);

  NOTAM limited = open;
  limited.lower = AirspaceAltitude::AGL(300);
  limited.upper = AirspaceAltitude::FlightLevel(95);
  a = ConvertNOTAMToAirspace(limited, false);
  EXPECT_EQ(a->GetBase().reference, AltitudeDatum::AGL);
  EXPECT_EQ(a->GetBase().altitude_above_terrain, 300);
  EXPECT_EQ(a->GetTop().reference, AltitudeDatum::STD);
  EXPECT_EQ(a->GetTop().flight_level, 95);
}

/* The rebuild keeps the file's airspaces, replaces the NOTAM ones and
   swaps in fresh contents: the serial moves and QNH and weekday apply
   again. */
TEST(NOTAMRebuild, ReplacesOnlyTheNOTAMAirspaces)
{
  const LogWatch log;
  FileAirspaces file;
  const std::size_t file_count = file.airspaces.GetSize();
  ASSERT_GT(file_count, 5u);

  NOTAM ended = Circle("E", 1000);
  ended.effective_end = now - 1s;
  const std::vector<NOTAM> list{Circle("A", 3000), Point("B"), ended,
                                Circle("C", 2000000)};
  const NOTAMSettings s = Settings();

  file.airspaces.SetFlightLevels(AtmosphericPressure::HectoPascal(1020));
  file.airspaces.SetActivity(1 << 3);

  const unsigned serial0 = file.airspaces.GetSerial();
  auto first = UpdateAirspaces(file.airspaces, list, s, now, {});
  EXPECT_EQ(first.added, 2u);
  EXPECT_EQ(first.filtered, 1u);
  EXPECT_EQ(first.airspaces.size(), 2u);
  EXPECT_EQ(file.airspaces.GetSize(), file_count + 2);
  EXPECT_EQ(file.CountNOTAMs(), 2u);
  EXPECT_NE(file.airspaces.GetSerial(), serial0);
  EXPECT_EQ(file.airspaces.GetQNH().GetHectoPascal(), 0);
  EXPECT_EQ(file.airspaces.GetDayMask(), 0xff);
  EXPECT_EQ(log.Count("NOTAM: UpdateAirspaces - converting 4 NOTAMs to airspaces"), 1u);
  EXPECT_EQ(log.Count("NOTAM: Saved " + std::to_string(file_count) +
                      " non-injected airspaces"), 1u);
  EXPECT_EQ(log.Count("NOTAM: UpdateAirspaces completed - added 2 NOTAMs, filtered 1 NOTAMs"), 1u);

  /* the same again: the same count, a new serial */
  const unsigned serial1 = file.airspaces.GetSerial();
  auto second = UpdateAirspaces(file.airspaces, list, s, now, first.airspaces);
  EXPECT_EQ(file.airspaces.GetSize(), file_count + 2);
  EXPECT_EQ(file.CountNOTAMs(), 2u);
  EXPECT_NE(file.airspaces.GetSerial(), serial1);
  for (const auto &a : first.airspaces)
    EXPECT_FALSE(second.airspaces.contains(a));

  /* the airspaces answer queries in the new index */
  EXPECT_FALSE(file.airspaces.QueryInside(zurich).empty());

  /* an empty list removes every NOTAM airspace */
  auto cleared = UpdateAirspaces(file.airspaces, {}, s, now, second.airspaces);
  EXPECT_EQ(file.airspaces.GetSize(), file_count);
  EXPECT_EQ(file.CountNOTAMs(), 0u);
  EXPECT_TRUE(cleared.airspaces.empty());
}

/* A file reloaded after a rebuild (the configuration clears and reads
   the database again): its airspaces are not the rebuild's and survive
   the next one, even though the NOTAM airspaces of the old set were
   dropped from the database in between. */
TEST(NOTAMRebuild, ReloadedFileSurvives)
{
  FileAirspaces file;
  const std::size_t file_count = file.airspaces.GetSize();
  const NOTAMSettings s = Settings();
  const std::vector<NOTAM> list{Circle("A", 3000), Circle("B", 4000)};

  auto first = UpdateAirspaces(file.airspaces, list, s, now, {});
  ASSERT_EQ(file.airspaces.GetSize(), file_count + 2);

  /* the reload: every airspace goes, the file's come again as new
     objects */
  file.airspaces.Clear();
  FileAirspaces again;
  for (const Airspace &a : again.airspaces.QueryAll())
    file.airspaces.Add(a.GetMutablePtr());
  file.airspaces.Optimise();
  ASSERT_EQ(file.airspaces.GetSize(), file_count);

  UpdateAirspaces(file.airspaces, list, s, now, first.airspaces);
  EXPECT_EQ(file.airspaces.GetSize(), file_count + 2);
  EXPECT_EQ(file.CountNOTAMs(), 2u);
}
