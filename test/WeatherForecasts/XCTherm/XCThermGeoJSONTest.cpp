#include "WeatherForecasts/XCTherm/XCThermGeoJSON.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

using namespace XCThermGeoJSON;

namespace {

/** A square from (lon0, lat0) to (lon1, lat1), degrees. */
std::string
Square(double lon0, double lat0, double lon1, double lat1)
{
  return fmt::format("[[{0},{1}],[{2},{1}],[{2},{3}],[{0},{3}],[{0},{1}]]",
                     lon0, lat0, lon1, lat1);
}

std::string
Feature(double min, double max, const std::string &polygons)
{
  return fmt::format("{{\"type\":\"Feature\",\"properties\":{{\"min\":{},\"max\":{}}},"
                     "\"geometry\":{{\"type\":\"MultiPolygon\",\"coordinates\":[{}]}}}}",
                     min, max, polygons);
}

std::string
SquareFeature(double min, double max)
{
  return Feature(min, max, "[" + Square(7, 46, 8, 47) + "]");
}

GeoPoint
P(double lon, double lat)
{
  return GeoPoint::FromDegrees(lon, lat);
}

} // namespace

TEST(XCThermGeoJSON, ParseSkipsWhatIsNoUsableBand)
{
  const std::string text =
    "{}\n"
    "{\"properties\":{\"max\":2},\"geometry\":{\"coordinates\":[[" + Square(7, 46, 8, 47) + "]]}}\n"
    "\n"
    "not json\n"
    "{\"properties\":{\"min\":\"1\",\"max\":2},\"geometry\":{\"coordinates\":[[" + Square(7, 46, 8, 47) + "]]}}\n"
    "{\"properties\":{\"min\":1,\"max\":2},\"geometry\":{}}\n"
    "[1,2,3]\n" +
    SquareFeature(1, 2) + "\r\n" +
    SquareFeature(-0.2, 0.2) + "\n" +
    SquareFeature(-0.3, 0.2) + "\n" +
    /* positions that cannot be read go alone; a ring without any goes */
    Feature(2, 3, "[[[7,46],[\"x\",1],[8,46],[8,47]],[[\"a\",\"b\"]]]") + "\n" +
    /* no polygon left */
    Feature(3, 4, "[[]]") + "\n" +
    SquareFeature(-100, -3);  // no terminator on the last line

  const Data data = Parse(text);
  ASSERT_EQ(data.bands.size(), 4u);
  EXPECT_EQ(data.bands[0].lower, 1);
  EXPECT_EQ(data.bands[0].upper, 2);
  EXPECT_EQ(data.bands[1].lower, -0.3) << "-0.3..0.2 is not weak";
  EXPECT_EQ(data.bands[2].lower, 2);
  ASSERT_EQ(data.bands[2].polygons.size(), 1u);
  ASSERT_EQ(data.bands[2].polygons[0].size(), 1u) << "the unreadable ring is dropped";
  EXPECT_EQ(data.bands[2].polygons[0][0].size(), 3u);
  EXPECT_EQ(data.bands[3].upper, -3);

  ASSERT_EQ(data.bands[0].polygons[0][0].size(), 5u);
  EXPECT_NEAR(data.bands[0].polygons[0][0][1].longitude.Radians(),
              8 * M_PI / 180, 1e-12) << "stored in radians";

  ASSERT_TRUE(data.bounds.IsValid());
  EXPECT_NEAR(data.bounds.GetWest().Degrees(), 7, 1e-9);
  EXPECT_NEAR(data.bounds.GetEast().Degrees(), 8, 1e-9);
  EXPECT_NEAR(data.bounds.GetSouth().Degrees(), 46, 1e-9);
  EXPECT_NEAR(data.bounds.GetNorth().Degrees(), 47, 1e-9);

  /* without dropping, the weak band stays */
  EXPECT_EQ(Parse(text, false).bands.size(), 5u);

  EXPECT_TRUE(Parse("").empty());
  EXPECT_FALSE(Parse("").bounds.IsValid());
}

TEST(XCThermGeoJSON, LookupHonoursHolesAndTheStrongestBand)
{
  /* a 7..9 × 46..48 square with a hole 7.5..8.5 × 46.5..47.5 */
  const std::string with_hole =
    Feature(1, 2, "[" + Square(7, 46, 9, 48) + "," + Square(7.5, 46.5, 8.5, 47.5) + "]");
  Data data = Parse(with_hole);
  double lower, upper;
  EXPECT_TRUE(FindValueAt(data, P(7.2, 46.2), lower, upper));
  EXPECT_FALSE(FindValueAt(data, P(8, 47), lower, upper)) << "inside the hole";
  EXPECT_FALSE(FindValueAt(data, P(10, 47), lower, upper));

  /* centres 1.0, -2.5 and 2.5 cover one point: -2.5 wins, the later
     2.5 only ties */
  data = Parse(SquareFeature(0.5, 1.5) + "\n" + SquareFeature(-3, -2) + "\n" +
               SquareFeature(2, 3));
  ASSERT_TRUE(FindValueAt(data, P(7.5, 46.5), lower, upper));
  EXPECT_EQ(lower, -3);
  EXPECT_EQ(upper, -2);

  /* a ring of two points contains nothing */
  EXPECT_FALSE(RingContains({P(7, 46), P(8, 47)}, P(7.5, 46.5)));
}

TEST(XCThermGeoJSON, BandColoursAndOpacity)
{
  struct Case {
    double lower, upper;
    BandStyle style;
  } cases[] = {
    {-0.3, 0.2, {240, 240, 192, 139}},
    {-5, -3, {0, 0, 200, 68}},        // s = -8
    {-3, -2, {0, 208, 255, 95}},      // s = -5
    {-2, -1, {96, 224, 255, 113}},
    {-1, -0.5, {160, 232, 255, 127}},
    {-0.5, -0.1, {200, 240, 255, 135}},
    {0.2, 0.4, {255, 255, 0, 135}},
    {0.5, 1.5, {255, 208, 0, 122}},
    {1, 2, {255, 160, 0, 113}},
    {2, 3, {255, 64, 0, 95}},
    {3, 4, {255, 0, 0, 77}},
    {4, 6, {160, 32, 240, 60}},       // centre 5: the floor
    {2, 100, {160, 32, 240, 60}},
  };

  for (const auto &c : cases) {
    const BandStyle s = GetBandStyle(c.lower, c.upper);
    EXPECT_EQ(s.red, c.style.red) << c.lower << ".." << c.upper;
    EXPECT_EQ(s.green, c.style.green) << c.lower << ".." << c.upper;
    EXPECT_EQ(s.blue, c.style.blue) << c.lower << ".." << c.upper;
    EXPECT_EQ(s.alpha, c.style.alpha) << c.lower << ".." << c.upper;
  }

  EXPECT_EQ(GetBandStyle(-0.1, 0.1).alpha, 140) << "centre 0";
}

TEST(XCThermGeoJSONOverlay, InfoTextAndDataHandOver)
{
  XCThermGeoJSONOverlay overlay;
  char buffer[256];
  EXPECT_FALSE(overlay.GetInfoAt(P(7.5, 46.5), buffer, sizeof(buffer)))
    << "no bands";
  EXPECT_FALSE(overlay.IsInside(P(7.5, 46.5)));
  EXPECT_STREQ(overlay.GetLabel(), "XC Therm");

  Data data = Parse(SquareFeature(2, 100) + "\n" +
                    Feature(-100, -3, "[" + Square(9, 46, 10, 47) + "]") + "\n" +
                    Feature(-1, 0.6, "[" + Square(11, 46, 12, 47) + "]"));
  ASSERT_EQ(data.bands.size(), 3u);
  overlay.SetData(std::move(data), "Vertical wind 3000 m AMSL", "", 14);

  struct Case {
    GeoPoint point;
    const char *text;
  } cases[] = {
    {P(7.5, 46.5), "+2.0 m/s @ Vertical wind 3000 m AMSL (14Z)"},
    {P(9.5, 46.5), "-3.0 m/s @ Vertical wind 3000 m AMSL (14Z)"},
    {P(11.5, 46.5), "-0.2 m/s @ Vertical wind 3000 m AMSL (14Z)"},
    {P(8.5, 46.5), "0.0 m/s @ Vertical wind 3000 m AMSL (14Z)"},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(overlay.GetInfoAt(c.point, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, c.text);
  }

  /* cut to the buffer */
  char small[8];
  ASSERT_TRUE(overlay.GetInfoAt(P(7.5, 46.5), small, sizeof(small)));
  EXPECT_STREQ(small, "+2.0 m/");
  EXPECT_FALSE(overlay.GetInfoAt(P(7.5, 46.5), small, 0));

  EXPECT_TRUE(overlay.IsInside(P(10.5, 46.5))) << "inside the bounds";
  EXPECT_FALSE(overlay.IsInside(P(12.5, 46.5)));
  EXPECT_FALSE(overlay.Shows("", 14)) << "an empty parameter shows nothing";

  Data taken;
  std::string label, parameter;
  unsigned hour = 99;
  overlay.SetData(Parse(SquareFeature(1, 2)), "", "vertical_wind_3000amsl", 9);
  EXPECT_TRUE(overlay.Shows("vertical_wind_3000amsl", 9));
  EXPECT_FALSE(overlay.Shows("vertical_wind_3000amsl", 10));
  EXPECT_FALSE(overlay.Shows("vertical_wind_2000amsl", 9));

  overlay.TakeData(taken, label, parameter, hour);
  EXPECT_EQ(taken.bands.size(), 1u);
  EXPECT_EQ(label, "XC Therm") << "the default label";
  EXPECT_EQ(parameter, "vertical_wind_3000amsl");
  EXPECT_EQ(hour, 9u);
  EXPECT_FALSE(overlay.Shows("vertical_wind_3000amsl", 9));
  EXPECT_FALSE(overlay.GetInfoAt(P(7.5, 46.5), buffer, sizeof(buffer)));
}
