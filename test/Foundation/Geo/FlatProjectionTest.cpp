#include "Foundation/Geo/FlatProjection.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

GeoPoint P(double lon_deg, double lat_deg) {
  return GeoPoint::FromDegrees(lon_deg, lat_deg);
}

} // namespace

TEST(FlatProjection, ProjectAroundCentre)
{
  const FlatProjection equator(P(0, 0));
  EXPECT_EQ(equator.ProjectInteger(P(1, 0)), FlatGeoPoint(1000, 0));
  EXPECT_EQ(equator.ProjectInteger(P(0, 1)), FlatGeoPoint(0, 1000));
  EXPECT_EQ(equator.ProjectInteger(P(-1, -1)), FlatGeoPoint(-1000, -1000));
  EXPECT_NEAR(equator.GetApproximateScale(), 111.19, 0.01);

  // the table cosine of 60° is entry 1707
  const FlatProjection sixty(P(0, 60));
  EXPECT_EQ(sixty.GetLongitudeScale(), 0.4995571125449327 * 57296);
  EXPECT_NEAR(sixty.ProjectDouble(P(1, 60)).x, 499.56, 0.01);
  EXPECT_EQ(sixty.ProjectInteger(P(1, 60)), FlatGeoPoint(500, 0));

  // the longitude difference is normalised across the date line
  const FlatProjection dateline(P(-179, 0));
  EXPECT_EQ(dateline.ProjectInteger(P(179, 0)), FlatGeoPoint(-2000, 0));
}

TEST(FlatProjection, RoundingHalvesAwayFromZero)
{
  const FlatProjection p(P(0, 0));
  /* a latitude whose projection is exactly the given number of units */
  const auto exact = [](double units) {
    double lat = units / FlatProjection::kLatitudeScale;
    while (lat * FlatProjection::kLatitudeScale < units)
      lat = std::nextafter(lat, 1.);
    while (lat * FlatProjection::kLatitudeScale > units)
      lat = std::nextafter(lat, -1.);
    return GeoPoint(Angle::Zero(), Angle::Radians(lat));
  };
  struct Case { double units; int32_t y; };
  const Case cases[] = {{0.5, 1}, {-0.5, -1}, {0.49, 0}, {-0.49, 0}, {2.5, 3}, {-2.5, -3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.units);
    const GeoPoint pt = exact(c.units);
    ASSERT_EQ(p.ProjectDouble(pt).y, c.units);
    EXPECT_EQ(p.ProjectInteger(pt).y, c.y);
  }

  EXPECT_EQ(p.ProjectRangeInteger(P(0, 0), 1000), 9);
  EXPECT_EQ(p.ProjectRangeInteger(P(0, 0), 55.6), 1);
  EXPECT_EQ(p.ProjectRangeInteger(P(0, 0), 55.5), 0);
  // independent of the centre
  EXPECT_EQ(FlatProjection(P(0, 70)).ProjectRangeInteger(P(0, 0), 1000), 9);
}

TEST(FlatProjection, PoleAndUnproject)
{
  const FlatProjection pole(GeoPoint(Angle::Zero(), Angle::Radians(1.5707963267948966)));
  EXPECT_EQ(pole.GetLongitudeScale(), 0.01);
  EXPECT_EQ(pole.GetInverseLongitudeScale(), 100.);

  const FlatProjection p(P(10, 50));
  const GeoPoint loc = P(10.3, 50.2);
  const GeoPoint back = p.Unproject(p.ProjectInteger(loc));
  // within half a unit
  EXPECT_NEAR(back.longitude.Radians(), loc.longitude.Radians(),
              0.5 * p.GetInverseLongitudeScale());
  EXPECT_NEAR(back.latitude.Radians(), loc.latitude.Radians(),
              0.5 * FlatProjection::kInverseLatitudeScale);

  const GeoPoint exact = p.UnprojectDouble(p.ProjectDouble(loc));
  EXPECT_NEAR(exact.longitude.Radians(), loc.longitude.Radians(), 1e-12);
  EXPECT_NEAR(exact.latitude.Radians(), loc.latitude.Radians(), 1e-12);

  // UnprojectDouble normalises, Unproject does not
  const FlatProjection east(P(179, 0));
  const GeoPoint wrapped = east.UnprojectDouble(FlatPoint(2000, 0));
  EXPECT_NEAR(wrapped.longitude.Degrees(), -179, 1e-4);
  EXPECT_NEAR(east.Unproject(FlatGeoPoint(2000, 0)).longitude.Degrees(), 181, 1e-2);
}

TEST(FlatProjection, ProjectBoundsWidensByOne)
{
  const FlatProjection p(P(0, 0));
  const GeoBounds b = GeoBounds::FromEdges(Angle::Degrees(-1), Angle::Degrees(2),
                                           Angle::Degrees(-3), Angle::Degrees(4));
  EXPECT_EQ(p.ProjectBounds(b), FlatBoundingBox(-1001, -3001, 2001, 4001));
}

TEST(FlatProjection, BoundsProjectionUpdate)
{
  BoundsProjection p(P(10, 50));
  EXPECT_FALSE(p.IsValid());
  EXPECT_TRUE(p.Update());
  EXPECT_FALSE(p.Update());
  EXPECT_EQ(p.GetCenter(), P(10, 50));

  EXPECT_TRUE(p.Extend(P(12, 52)));
  EXPECT_TRUE(p.Update());
  EXPECT_NEAR(p.GetCenter().longitude.Degrees(), 11, 1e-9);
  EXPECT_NEAR(p.GetCenter().latitude.Degrees(), 51, 1e-9);
  EXPECT_FALSE(p.Update());

  const double scale = p.FromBounds(GeoBounds(P(20, 0)));
  EXPECT_NEAR(scale, 111.19, 0.01);
  EXPECT_EQ(p.GetCenter(), P(20, 0));
  EXPECT_EQ(p.GetBounds(), GeoBounds(P(20, 0)));
}

TEST(FlatGeoPoint, WideDistanceSquared)
{
  // 70000 units apart in both axes: 9.8e9 does not fit 32 bits
  const FlatGeoPoint a(-35000, -35000), b(35000, 35000);
  EXPECT_EQ(a.DistanceSquared(b), uint64_t(9800000000));
  EXPECT_EQ(a.Distance(b), uint64_t(98994));
  EXPECT_EQ(FlatGeoPoint(0, 0).DistanceSquared(FlatGeoPoint(3, 4)), 25u);
  EXPECT_EQ(FlatGeoPoint(0, 0).Distance(FlatGeoPoint(3, 4)), 5u);

  EXPECT_EQ(IntegerSquareRoot(0), 0u);
  EXPECT_EQ(IntegerSquareRoot(24), 4u);
  EXPECT_EQ(IntegerSquareRoot(25), 5u);
  // beyond the exact range of doubles
  const uint64_t big = 4294967295ull * 4294967295ull;
  EXPECT_EQ(IntegerSquareRoot(big), 4294967295ull);
  EXPECT_EQ(IntegerSquareRoot(big - 1), 4294967294ull);
}

TEST(FlatBoundingBox, InsideAndOverlap)
{
  const FlatBoundingBox box(0, 0, 10, 5);
  EXPECT_TRUE(box.IsInside(FlatGeoPoint(10, 3)));
  EXPECT_FALSE(box.IsInside(FlatGeoPoint(11, 3)));
  EXPECT_TRUE(box.IsInside(FlatGeoPoint(0, 0)));
  EXPECT_FALSE(box.IsInside(FlatGeoPoint(5, -1)));

  EXPECT_TRUE(box.Overlaps(FlatBoundingBox(10, 5, 20, 20))); // corner
  EXPECT_TRUE(box.Overlaps(FlatBoundingBox(2, 1, 3, 2)));    // inside
  EXPECT_FALSE(box.Overlaps(FlatBoundingBox(11, 0, 20, 5)));
  EXPECT_FALSE(box.Overlaps(FlatBoundingBox(0, 6, 10, 9)));
}

TEST(FlatPoint, RotateAndAngle)
{
  const FlatPoint r = FlatPoint(1, 0).Rotate(Angle::Degrees(90));
  EXPECT_NEAR(r.x, 0, 1e-12);
  EXPECT_NEAR(r.y, 1, 1e-12);
  EXPECT_NEAR(FlatLine(FlatPoint(0, 0), FlatPoint(0, 1)).GetAngle().Degrees(), 90, 1e-6);
  EXPECT_NEAR(FlatLine(FlatPoint(0, 0), FlatPoint(-1, 0)).GetAngle().Radians(),
              3.141592653589793, 1e-12);
}
