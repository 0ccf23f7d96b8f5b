#include "Weather/GeoBitmap.hpp"

#include <gtest/gtest.h>

#include <cmath>

using GeoBitmap::TileData;

namespace {

GeoPoint
Point(double lon, double lat)
{
  return GeoPoint{Angle::Degrees(lon), Angle::Degrees(lat)};
}

} // namespace

TEST(GeoBitmapTile, ContainingPoint)
{
  struct Case { double lon, lat; unsigned zoom; TileData expected; };
  const Case cases[] = {
    {0, 0, 1, {1, 1, 1}},
    {-0.001, 0.001, 1, {1, 0, 0}},
    {13.4, 52.5, 10, {10, 550, 335}},
    {-180, 0, 4, {4, 0, 8}},
    /* exactly 180 east: the last column, not the first */
    {180, 0, 4, {4, 15, 8}},
    /* beyond the Mercator square: the first and last rows */
    {10, 89.9, 6, {6, 33, 0}},
    {10, -89.9, 6, {6, 33, 63}},
    /* above 20 counts as 20 */
    {0, 0, 25, {20, 1u << 19, 1u << 19}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat << " z" << c.zoom);
    const auto t = GeoBitmap::GetTile(Point(c.lon, c.lat), c.zoom);
    EXPECT_EQ(t.zoom, c.expected.zoom);
    EXPECT_EQ(t.x, c.expected.x);
    EXPECT_EQ(t.y, c.expected.y);
  }

  EXPECT_FALSE(TileData{}.IsDefined());
  EXPECT_NE((TileData{3, 1, 2}), (TileData{3, 2, 1}));
}

TEST(GeoBitmapTile, CornersRoundTrip)
{
  const TileData tile{10, 550, 335};
  const auto c = GeoBitmap::GetTileCorners(tile);
  EXPECT_NEAR(c[0].longitude.Degrees(), 550.0 / 1024 * 360 - 180, 1e-9);
  EXPECT_NEAR(c[1].longitude.Degrees(), 551.0 / 1024 * 360 - 180, 1e-9);
  EXPECT_DOUBLE_EQ(c[0].latitude.Degrees(), c[1].latitude.Degrees());
  EXPECT_GT(c[0].latitude.Degrees(), c[3].latitude.Degrees());

  /* the box of a tile is that tile again */
  const auto box = GeoBitmap::GetTileBounds(tile);
  EXPECT_EQ(GeoBitmap::GetTile(box, 10), tile);

  /* the whole world at zoom 0 reaches the Mercator limit */
  const auto world = GeoBitmap::GetTileCorners({0, 0, 0});
  EXPECT_NEAR(world[0].latitude.Degrees(), 85.05112878, 1e-6);
  EXPECT_NEAR(world[2].latitude.Degrees(), -85.05112878, 1e-6);
}
