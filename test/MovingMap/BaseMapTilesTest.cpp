#include "MovingMap/BaseMap/TileLayer.hpp"
#include "MovingMap/Overlay/GeoQuadrilateral.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace BaseMap;

namespace {

const BaseMapTileSource kSource = MakeOsmTileSource(kDefaultTileServer);

/* The box just inside the tiles x0..x1, y0..y1 of @p zoom. */
GeoBounds
TileBox(unsigned zoom, unsigned x0, unsigned x1, unsigned y0, unsigned y1)
{
  const GeoQuadrilateral nw = TileToGeoQuadrilateral(zoom, x0, y0);
  const GeoQuadrilateral se = TileToGeoQuadrilateral(zoom, x1, y1);
  const Angle e = Angle::Degrees(1e-6);
  return GeoBounds::FromEdges(nw.top_left.longitude + e,
                              se.bottom_right.longitude - e,
                              se.bottom_right.latitude + e,
                              nw.top_left.latitude - e);
}

} // namespace

/* The tile zoom is the map's, rounded, within the source's 1..19. */
TEST(BaseMapTiles, ZoomWithinTheSourceRange)
{
  const GeoBounds small = GeoBounds::FromEdges(
    Angle::Degrees(7), Angle::Degrees(7.0001), Angle::Degrees(51),
    Angle::Degrees(51.0001));
  struct Case {
    double web_zoom;
    unsigned zoom;
  } const cases[] = {
    {20.6, 19}, {25, 19}, {19.4, 19}, {12.5, 13}, {12.49, 12},
    {0.3, 1}, {-3, 1}, {1.5, 2},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetTileGrid(small, c.web_zoom, kSource).zoom, c.zoom) << c.web_zoom;
}

/* Tile columns and rows of positions, limited to the world. */
TEST(BaseMapTiles, TileNumbers)
{
  const double d = M_PI / 180;
  struct Case {
    double lon, lat;
    unsigned zoom;
    std::uint32_t x, y;
  } const cases[] = {
    {7, 50, 7, 66, 43},
    {-180, 0, 3, 0, 4},
    {180, 0, 3, 7, 4},
    {0, 89.9, 5, 16, 0},
    {0, -89.9, 5, 16, 31},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(LongitudeToTileX(c.lon * d, c.zoom), c.x) << c.lon;
    EXPECT_EQ(LatitudeToTileY(c.lat * d, c.zoom), c.y) << c.lat;
  }

  const TileKey k = MakeTileKey(19, 524287, 300001);
  EXPECT_EQ(GetZoom(k), 19u);
  EXPECT_EQ(GetX(k), 524287u);
  EXPECT_EQ(GetY(k), 300001u);
  EXPECT_LT(MakeTileKey(3, 7, 7), MakeTileKey(4, 0, 0));
  EXPECT_EQ(FormatTileUrl("http://h/{z}/{x}/{y}.png?{z}", k),
            "http://h/19/524287/300001.png?19");
}

/* Across the antimeridian at zoom 3 the columns 7 and 0 are used. */
TEST(BaseMapTiles, AcrossTheAntimeridian)
{
  const GeoBounds box = GeoBounds::FromEdges(
    Angle::Degrees(170), Angle::Degrees(-170), Angle::Degrees(10),
    Angle::Degrees(20));
  const TileGrid grid = GetTileGrid(box, 3, kSource);
  EXPECT_EQ(grid.width, 2u);
  EXPECT_EQ(grid.height, 1u);
  std::vector<std::uint32_t> columns;
  for (TileKey k : grid.keys)
    columns.push_back(GetX(k));
  std::sort(columns.begin(), columns.end());
  EXPECT_EQ(columns, (std::vector<std::uint32_t>{0, 7}));
}

/* 16 × 16 tiles are drawn, nearest the centre first; 17 × 16 are
   not. */
TEST(BaseMapTiles, AtMost256Tiles)
{
  const TileGrid ok = GetTileGrid(TileBox(10, 500, 515, 300, 315), 10, kSource);
  EXPECT_EQ(ok.width, 16u);
  EXPECT_EQ(ok.height, 16u);
  ASSERT_EQ(ok.keys.size(), 256u);
  /* the four middle tiles come first */
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_TRUE(GetX(ok.keys[i]) == 507 || GetX(ok.keys[i]) == 508) << i;
    EXPECT_TRUE(GetY(ok.keys[i]) == 307 || GetY(ok.keys[i]) == 308) << i;
  }
  EXPECT_TRUE(std::is_sorted(ok.keys.begin(), ok.keys.begin() + 4));
  /* the corners last */
  for (unsigned i = 252; i < 256; ++i)
    EXPECT_TRUE(GetX(ok.keys[i]) == 500 || GetX(ok.keys[i]) == 515) << i;

  const TileGrid wide = GetTileGrid(TileBox(10, 500, 516, 300, 315), 10, kSource);
  EXPECT_TRUE(wide.keys.empty());
  const TileGrid tall = GetTileGrid(TileBox(10, 500, 515, 300, 316), 10, kSource);
  EXPECT_TRUE(tall.keys.empty());
}
