#include "NOTAMTestUtil.hpp"
#include "NOTAM/NOTAMClient.hpp"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace NOTAMTest;
using Type = NOTAM::NOTAMGeometry::Type;

namespace {

/** The error of parsing @p text as a whole answer; empty when none. */
std::string
ResponseError(const std::string &text, NOTAMClient::NOTAMResponse *out = nullptr)
{
  try {
    auto r = NOTAMClient::ParseNOTAMResponse(boost::json::parse(text));
    if (out != nullptr)
      *out = std::move(r);
    return {};
  } catch (const std::exception &e) {
    return e.what();
  }
}

/** The records of one feature, or its error in @p error. */
std::vector<NOTAM>
ParseFeature(const std::string &text, std::string &error)
{
  error.clear();
  try {
    return NOTAMClient::ParseNOTAMFeature(boost::json::parse(text));
  } catch (const std::exception &e) {
    error = e.what();
    return {};
  }
}

double
Degrees(Angle a)
{
  return a.Radians() * 180 / Angle::kPi;
}

struct NOTAMParse : DataFixture {};

} // namespace

TEST_F(NOTAMParse, ResponseMessages)
{
  const std::string good = Feature("A1");
  struct Case {
    std::string body;
    std::string error;
    std::size_t count = 0;
    bool delta = false;
    std::size_t removed = 0;
  } cases[] = {
    {R"({"delta":true,"removedIds":["A9"]})", "", 0, true, 1},
    {R"({"delta":false})", "Invalid NOTAM response: missing items array"},
    {R"({})", "Invalid NOTAM response: missing items array"},
    {R"({"delta":1,"items":[]})", "Invalid NOTAM response: delta is not a boolean"},
    {R"({"items":[1,2]})", "All NOTAM items failed to parse: NOTAM item is not an object"},
    {R"({"items":[]})", "", 0},
    {R"({"items":{}})", "Invalid NOTAM response: 'items' is present but is not an array"},
    {R"({"items":[],"removedIds":"A1"})", "Invalid NOTAM response: removedIds is not an array"},
    {R"({"items":[],"removedIds":[7]})", "Invalid NOTAM response: removedIds entry is not a string"},
    /* one bad item among good ones is dropped alone */
    {R"({"items":[1,)" + good + "]}", "", 1},
    {R"({"delta":true,"items":[)" + good + R"(],"removedIds":["A2","A3"]})", "", 1, true, 2},
    /* a zone offset instead of "Z" drops that feature alone */
    {R"({"items":[)" + good + "," +
     Feature("A2", R"("effectiveStart":"2026-12-01T08:30:00+01:00")") + "]}", "", 1},
  };

  for (const auto &c : cases) {
    NOTAMClient::NOTAMResponse r;
    EXPECT_EQ(ResponseError(c.body, &r), c.error) << c.body;
    if (!c.error.empty())
      continue;
    EXPECT_EQ(r.notams.size(), c.count) << c.body;
    EXPECT_EQ(r.delta, c.delta) << c.body;
    EXPECT_EQ(r.removed_ids.size(), c.removed) << c.body;
    EXPECT_TRUE(r.api_payload.is_object()) << c.body;
  }

  /* not an object at all: the JSON library's own error */
  EXPECT_NE(ResponseError("[]"), "");
}

TEST_F(NOTAMParse, FeatureFields)
{
  std::string error;
  auto n = ParseFeature(Feature("A1", R"("number":"A0123/26","series":"A",)"
                                R"("type":"N","text":"CRANE",)"
                                R"("effectiveStart":"2026-12-01T08:30:00.123Z",)"
                                R"("effectiveEnd":"PERM","selectionCode":"QOBCE",)"
                                R"("classification":"INTL","icaoLocation":"LSZH",)"
                                R"("location":"LSZH","traffic":"IV",)"
                                R"("lowerLimit":"  ","minimumFL":"000","maximumFL":"045")"),
                        error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].id, "A1");
  EXPECT_EQ(n[0].number, "A0123/26");
  EXPECT_EQ(n[0].selection_code, "QOBCE");
  EXPECT_EQ(n[0].traffic, "IV");
  /* fraction ignored */
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(
              n[0].effective_start.time_since_epoch()).count(), 1796113800);
  EXPECT_TRUE(n[0].is_permanent);
  EXPECT_EQ(n[0].effective_end.time_since_epoch().count(), 0);
  /* a blank limit text is not taken: the flight level "000" is */
  EXPECT_TRUE(n[0].lower.IsTerrain());
  EXPECT_EQ(n[0].upper.reference, AltitudeDatum::STD);
  EXPECT_DOUBLE_EQ(n[0].upper.flight_level, 45);
  EXPECT_EQ(n[0].minimum_fl, "000");
  EXPECT_EQ(n[0].maximum_fl, "045");

  struct Case {
    std::string members;
    std::string error;
    AltitudeDatum lower_reference = AltitudeDatum::MSL;
    double lower_altitude = -1;
  } cases[] = {
    /* a numeric zone offset fails the feature */
    {R"("effectiveStart":"2026-12-01T08:30:00+01:00")", "*"},
    {R"("effectiveEnd":"2026-12-01T08:30:00")", "*"},
    {R"("minimumFL":"")", "Malformed minimumFL ''"},
    {R"("minimumFl":" ")", "Malformed minimumFL ' '"},
    {R"("maximumFL":"ABC")", "Malformed maximumFL 'ABC'"},
    /* the limit text wins over the flight level, which is then kept as text only */
    {R"("lowerLimit":"1500FT AMSL","minimumFL":"")", "", AltitudeDatum::MSL, 1500 * 0.304799999536704},
    {R"("lowerLimit":"SFC")", "", AltitudeDatum::AGL, 0},
    {R"("minimumFL":"999")", "", AltitudeDatum::MSL, 15240},
    /* an unreadable limit text is logged and left out */
    {R"("lowerLimit":"1500FT XYZ")", "", AltitudeDatum::MSL, -1},
    {R"("lowerLimit":"1500FT XYZ","minimumFL":"045")", "", AltitudeDatum::STD, 45 * 30.4799999536704},
    {"", ""},
  };

  for (const auto &c : cases) {
    n = ParseFeature(Feature("A1", c.members), error);
    if (c.error == "*") {
      EXPECT_NE(error, "") << c.members;
      continue;
    }
    EXPECT_EQ(error, c.error) << c.members;
    if (!c.error.empty())
      continue;
    ASSERT_EQ(n.size(), 1u) << c.members;
    EXPECT_EQ(n[0].lower.reference, c.lower_reference) << c.members;
    EXPECT_NEAR(n[0].lower.altitude, c.lower_altitude, 1e-6) << c.members;
  }
  EXPECT_EQ(Logged("NOTAM: Unexpected altitude token near 'XYZ' in '1500FT XYZ'"), 2u);

  /* required parts */
  n = ParseFeature(Feature("", ""), error);
  EXPECT_EQ(error, "NOTAM missing id or lastUpdated");
  n = ParseFeature(Feature("A1", "", "7"), error);
  EXPECT_EQ(error, "Feature missing geometry object");
  n = ParseFeature(R"({"properties":{"coreNOTAMData":{}}})", error);
  EXPECT_NE(error, "");
}

TEST_F(NOTAMParse, Geometry)
{
  const std::string point = R"({"type":"Point","coordinates":[8.5,47.25]})";
  const std::string square =
    R"({"type":"Polygon","coordinates":[[[8,47],[9,47],[9,48],[8,48],[8,47]]]})";
  struct Case {
    std::string radius;
    std::string geometry;
    std::string error;
    Type type = Type::POINT;
    double radius_m = 0;
    std::size_t points = 0;
  } cases[] = {
    {R"("radius":"5")", point, "", Type::CIRCLE, 9260},
    {R"("radius":2.5)", point, "", Type::CIRCLE, 4630},
    {R"("radius":"5NM")", point, "", Type::POINT, 0},
    {R"("radius":"0")", point, "", Type::POINT, 0},
    {R"("radius":-3)", point, "", Type::POINT, 0},
    {R"("radius":"nan")", point, "", Type::POINT, 0},
    {R"("radius":"1e308")", point, "", Type::POINT, 0},
    {R"("radius":true)", point, "", Type::POINT, 0},
    {"", square, "", Type::POLYGON, -1, 5},
    /* not closed: all four count */
    {"", R"({"type":"Polygon","coordinates":[[[8,47],[9,47],[9,48],[8,48]]]})", "", Type::POLYGON, -1, 4},
    {"", R"({"type":"Polygon","coordinates":[[[8,47],[9,47],[8,47]]]})",
     "Polygon exterior ring has fewer than three points"},
    {"", R"({"type":"Polygon","coordinates":[[[8,47],[9,47],[9,48]],[[8.1,47.1],[8.2,47.1],[8.2,47.2]]]})",
     "Polygon contains interior rings (holes) which are not supported"},
    {"", R"({"type":"Polygon","coordinates":[[]]})", "Polygon exterior ring is empty"},
    {"", R"({"type":"Polygon","coordinates":[]})", "Polygon missing exterior ring"},
    {"", R"({"type":"Polygon","coordinates":[[[8,47],[9,95],[9,48]]]})", "Invalid GeoJSON coordinate"},
    {"", R"({"type":"Point","coordinates":[8]})", "Invalid GeoJSON coordinate"},
    {"", R"({"type":"Point","coordinates":[]})", "Point has empty coordinates"},
    {"", R"({"type":"Point"})", "Point missing coordinates"},
    {"", R"({"type":"LineString","coordinates":[[8,47],[9,47]]})", "Unsupported geometry type"},
    {"", R"({"coordinates":[8,47]})", "Geometry missing string type"},
    {"", R"({"type":"GeometryCollection","geometries":[]})", "GeometryCollection is empty"},
    {"", R"({"type":"GeometryCollection","geometries":[1,{"type":"Point"}]})",
     "GeometryCollection has no usable geometry"},
  };

  std::string error;
  for (const auto &c : cases) {
    const auto n = ParseFeature(Feature("A1", c.radius, c.geometry), error);
    EXPECT_EQ(error, c.error) << c.radius << c.geometry;
    if (!c.error.empty())
      continue;
    ASSERT_EQ(n.size(), 1u);
    const auto &g = n[0].geometry;
    EXPECT_EQ(g.type, c.type) << c.radius << c.geometry;
    if (c.radius_m >= 0) {
      EXPECT_NEAR(g.radius_m, c.radius_m, 1e-6) << c.radius << c.geometry;
    }
    EXPECT_EQ(g.points.size(), c.points) << c.radius << c.geometry;
    if (c.type != Type::POLYGON) {
      EXPECT_NEAR(Degrees(g.center.longitude), 8.5, 1e-9);
      EXPECT_NEAR(Degrees(g.center.latitude), 47.25, 1e-9);
    }
  }
  EXPECT_EQ(Logged("Failed to parse NOTAM radius for A1"), 6u);

  /* the square's centroid is its middle, its radius the distance to the
     southern corners, which lie farther apart */
  auto n = ParseFeature(Feature("A1", "", square), error);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_NEAR(Degrees(n[0].geometry.center.longitude), 8.5, 1e-9);
  EXPECT_NEAR(Degrees(n[0].geometry.center.latitude), 47.5, 1e-9);
  EXPECT_NEAR(n[0].geometry.radius_m,
              n[0].geometry.center.EllipsoidDistance(GeoPoint::FromDegrees(8, 47)),
              1e-6);

  /* across the antimeridian the centroid lies there, not near 0 */
  n = ParseFeature(Feature("A1", "", R"({"type":"Polygon","coordinates":[[)"
                           R"([179,-17],[-179,-17],[-179,-16],[179,-16],[179,-17]]]})"),
                   error);
  ASSERT_EQ(error, "");
  EXPECT_NEAR(std::fabs(Degrees(n[0].geometry.center.longitude)), 180, 1e-9);
  EXPECT_NEAR(Degrees(n[0].geometry.center.latitude), -16.5, 1e-9);
  EXPECT_LT(n[0].geometry.radius_m, 200000);

  /* a collection: one record per usable geometry, all with one id; the
     broken member is skipped */
  n = ParseFeature(Feature("A7", R"("radius":"1")",
                           R"({"type":"GeometryCollection","geometries":[)" + point + "," +
                           square + R"(,{"type":"Polygon"},"x",)" + point + "]}"),
                   error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0].geometry.type, Type::CIRCLE);
  EXPECT_EQ(n[1].geometry.type, Type::POLYGON);
  EXPECT_EQ(n[2].geometry.type, Type::CIRCLE);
  for (const auto &r : n)
    EXPECT_EQ(r.id, "A7");
}

TEST_F(NOTAMParse, GeoJSONNeedsAnItemsArray)
{
  EXPECT_EQ(NOTAMClient::ParseNOTAMGeoJSON(Payload({Feature("A1"), Feature("A2")})).size(), 2u);
  EXPECT_ANY_THROW(NOTAMClient::ParseNOTAMGeoJSON(std::string_view{R"({"items":{}})"}));
  EXPECT_ANY_THROW(NOTAMClient::ParseNOTAMGeoJSON(std::string_view{R"({})"}));
  EXPECT_ANY_THROW(NOTAMClient::ParseNOTAMGeoJSON(std::string_view{"{"}));
}
