#include "Foundation/Geo/GeoBounds.hpp"

#include <gtest/gtest.h>

namespace {

GeoPoint P(double lon_deg, double lat_deg) {
  return GeoPoint::FromDegrees(lon_deg, lat_deg);
}

GeoBounds Box(double west, double east, double south, double north) {
  return GeoBounds::FromEdges(Angle::Degrees(west), Angle::Degrees(east),
                              Angle::Degrees(south), Angle::Degrees(north));
}

void ExpectEdges(const GeoBounds &b, double west, double east,
                 double south, double north) {
  EXPECT_NEAR(b.GetWest().Degrees(), west, 1e-9);
  EXPECT_NEAR(b.GetEast().Degrees(), east, 1e-9);
  EXPECT_NEAR(b.GetSouth().Degrees(), south, 1e-9);
  EXPECT_NEAR(b.GetNorth().Degrees(), north, 1e-9);
}

} // namespace

TEST(GeoBounds, InvalidBoxAndPoints)
{
  GeoBounds b = GeoBounds::Invalid();
  EXPECT_FALSE(b.IsValid());
  EXPECT_EQ(b.GetNorth().Radians(), 6.28318530718);
  EXPECT_FALSE(b.Extend(GeoPoint::Invalid()));
  EXPECT_FALSE(b.IsValid());
  EXPECT_FALSE(b.GetCenter().IsValid());

  EXPECT_TRUE(b.Extend(P(5, 45)));
  EXPECT_TRUE(b.IsValid());
  ExpectEdges(b, 5, 5, 45, 45);
  EXPECT_FALSE(b.Extend(GeoPoint::Invalid()));
}

TEST(GeoBounds, ExtendAcrossDateLine)
{
  GeoBounds b(P(170, 0));
  EXPECT_TRUE(b.Extend(P(-170, 1)));
  ExpectEdges(b, 170, -170, 0, 1);
  EXPECT_TRUE(b.IsInside(P(180, 0.5)));
  EXPECT_TRUE(b.IsInside(P(-180, 0.5)));
  EXPECT_FALSE(b.IsInside(P(0, 0.5)));
  EXPECT_FALSE(b.Extend(P(175, 0.5)));
  ExpectEdges(b, 170, -170, 0, 1);

  const GeoPoint c = b.GetCenter();
  EXPECT_NEAR(std::fabs(c.longitude.Degrees()), 180, 1e-6);
  EXPECT_NEAR(c.latitude.Degrees(), 0.5, 1e-9);
}

TEST(GeoBounds, ExtendMovesNearerEdge)
{
  struct Case { double lon, west, east; };
  const Case cases[] = {
    {15, 0, 15},
    {-3, -3, 10},
    // 190° given as -170°: 170° before 0° against 180° after 10°, so the
    // west edge moves
    {-170, -170, 10},
    // 190° after 0° against 170° after 10°: the east edge moves
    {180, 0, 180},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lon);
    GeoBounds b = Box(0, 10, 0, 5);
    EXPECT_TRUE(b.Extend(P(c.lon, 2)));
    EXPECT_NEAR(b.GetWest().Degrees(), c.west, 1e-9);
    EXPECT_NEAR(b.GetEast().Degrees(), c.east, 1e-9);
  }
}

TEST(GeoBounds, IntersectContainOverlap)
{
  GeoBounds a = Box(0, 10, 0, 10);
  EXPECT_TRUE(a.IntersectWith(Box(5, 20, 5, 20)));
  ExpectEdges(a, 5, 10, 5, 10);

  GeoBounds b = Box(0, 10, 0, 10);
  EXPECT_FALSE(b.IntersectWith(Box(20, 30, 0, 10)));
  EXPECT_FALSE(Box(0, 10, 0, 10).Overlaps(Box(20, 30, 0, 10)));
  EXPECT_TRUE(Box(0, 10, 0, 10).Overlaps(Box(5, 30, -5, 5)));
  EXPECT_TRUE(Box(170, -170, 0, 10).Overlaps(Box(-175, -160, 0, 10)));

  EXPECT_TRUE(Box(0, 10, 0, 10).Contains(Box(2, 8, 2, 8)));
  EXPECT_FALSE(Box(0, 10, 0, 10).Contains(Box(2, 12, 2, 8)));
  EXPECT_TRUE(Box(170, -170, -10, 10).Contains(Box(175, -175, 0, 5)));
}

TEST(GeoBounds, CenterOfWideBoxIsOnTheOtherSide)
{
  // the centre follows the shorter arc
  const GeoPoint c = Box(-100, 100, 0, 10).GetCenter();
  EXPECT_NEAR(std::fabs(c.longitude.Degrees()), 180, 1e-6);
  EXPECT_NEAR(Box(10, 30, 40, 50).GetCenter().longitude.Degrees(), 20, 1e-9);
  EXPECT_NEAR(Box(10, 30, 40, 50).GetCenter().latitude.Degrees(), 45, 1e-9);
}

TEST(GeoBounds, Scale)
{
  const GeoBounds s = Box(10, 20, 40, 50).Scale(2);
  ExpectEdges(s, 5, 25, 35, 55);
  EXPECT_FALSE(GeoBounds::Invalid().Scale(2).IsValid());
}
