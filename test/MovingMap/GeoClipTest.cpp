#include "MovingMap/GeoClip.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

GeoPoint
Deg(double lon, double lat)
{
  return GeoPoint(Angle::Degrees(lon), Angle::Degrees(lat));
}

GeoBounds
Box(double west, double south, double east, double north)
{
  GeoBounds b(Deg(west, north));
  b.Extend(Deg(east, south));
  return b;
}

} // namespace

TEST(GeoClip, PolygonKeepsItsInsidePart)
{
  const GeoClip clip(Box(7, 46, 9, 48));
  std::vector<GeoPoint> out;

  /* across the west edge: the part east of 7° remains */
  const GeoPoint across[] = {Deg(6, 46.5), Deg(8, 46.5), Deg(8, 47.5),
                             Deg(6, 47.5)};
  ASSERT_EQ(clip.ClipPolygon(out, across, 4), 4u);
  for (const auto &p : out) {
    EXPECT_GE(p.longitude.Degrees(), 7 - 1e-9);
    EXPECT_LE(p.longitude.Degrees(), 8 + 1e-9);
  }

  /* wholly outside: nothing */
  const GeoPoint outside[] = {Deg(10, 46.5), Deg(11, 46.5), Deg(11, 47.5)};
  EXPECT_LT(clip.ClipPolygon(out, outside, 3), 3u);
  EXPECT_TRUE(out.empty());

  /* a point on the edge counts as inside */
  const GeoPoint inside[] = {Deg(7, 46), Deg(9, 46), Deg(9, 48)};
  EXPECT_EQ(clip.ClipPolygon(out, inside, 3), 3u);
}

TEST(GeoClip, BoxAcrossTheDateLine)
{
  const GeoClip clip(Box(179, -1, -179, 1));
  EXPECT_NEAR(clip.GetWidth(), Angle::Degrees(2).Radians(), 1e-12);

  std::vector<GeoPoint> out;
  const GeoPoint square[] = {Deg(179.5, -0.5), Deg(-179.5, -0.5),
                             Deg(-179.5, 0.5), Deg(179.5, 0.5)};
  EXPECT_EQ(clip.ClipPolygon(out, square, 4), 4u);

  GeoPoint a = Deg(178, 0), b = Deg(-178, 0);
  ASSERT_TRUE(clip.ClipLine(a, b));
  EXPECT_NEAR(a.longitude.AsDelta().Degrees(), 179, 1e-9);
  EXPECT_NEAR(b.longitude.AsDelta().Degrees(), -179, 1e-9);
}

TEST(GeoClip, LineOutcodes)
{
  const GeoClip clip(Box(7, 46, 9, 48));
  struct Case {
    GeoPoint a, b;
    bool visible;
  };
  const Case cases[] = {
    {Deg(7.5, 47), Deg(8.5, 47), true},
    {Deg(5, 47), Deg(10, 47), true},
    {Deg(5, 45), Deg(6, 49), false},
    {Deg(10, 45), Deg(10, 49), false},
    {Deg(6, 47), Deg(8, 49), true},
  };
  for (const auto &c : cases) {
    GeoPoint a = c.a, b = c.b;
    EXPECT_EQ(clip.ClipLine(a, b), c.visible);
    if (c.visible) {
      for (const GeoPoint &p : {a, b}) {
        EXPECT_GE(p.longitude.Degrees(), 7 - 1e-9);
        EXPECT_LE(p.longitude.Degrees(), 9 + 1e-9);
        EXPECT_GE(p.latitude.Degrees(), 46 - 1e-9);
        EXPECT_LE(p.latitude.Degrees(), 48 + 1e-9);
      }
    }
  }
}
