#include "Weather/EDL/VerticalSpeed.hpp"
#include "MbTilesFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace {

TEST(EdlVerticalSpeed, PixelDecoding)
{
  struct Case { std::uint8_t r, g, b, a; std::optional<double> value; };
  const Case cases[] = {
    {0, 0, 0, 255, 5.0},            /* black, opaque: strongest lift */
    {0, 0, 0, 0, std::nullopt},
    {10, 20, 30, 0, std::nullopt},  /* any colour without alpha */
    {0, 0, 0, 51, -3.0},            /* f = 2 */
    {255, 255, 0, 255, -5.0},
    {255, 255, 0, 102, 1.0},        /* f = 4 */
    {0, 255, 255, 153, 1.0},        /* f = 6 */
    {0, 255, 0, 255, 0.0},          /* p = 255, q = 0: q */
    {255, 0, 0, 255, -5.0},         /* p = -255, q = 255: |p| = |q|, p */
    {200, 100, 0, 255, -100 * 5.0 / 255}, /* p = -100, q = 200: p */
    {0, 200, 100, 255, 100 * 5.0 / 255}, /* p = 100, q = -100: p */
    {10, 255, 0, 255, 10 * 5.0 / 255},   /* p = 245, q = 10: q */
  };
  for (const auto &c : cases) {
    const auto v = EDL::DecodeVerticalSpeed(c.r, c.g, c.b, c.a);
    ASSERT_EQ(v.has_value(), c.value.has_value())
      << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
    if (v) {
      EXPECT_NEAR(*v, *c.value, 1e-9)
        << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
    }
  }
}

TEST(EdlVerticalSpeed, TileMath)
{
  /* zoom 1: four tiles, TMS row 1 in the north */
  auto t = EDL::TileForLocation(GeoPoint::FromDegrees(10, 45), 1);
  EXPECT_EQ(t, (EDL::TileKey{1, 1, 1}));
  t = EDL::TileForLocation(GeoPoint::FromDegrees(-10, -45), 1);
  EXPECT_EQ(t, (EDL::TileKey{1, 0, 0}));

  /* 89° lies beyond the web map: the top row is used */
  t = EDL::TileForLocation(GeoPoint::FromDegrees(7, 89), 8);
  EXPECT_EQ(t.tms_row, 255u);
  EXPECT_EQ(t, EDL::TileForLocation(GeoPoint::FromDegrees(7, 85.05112878), 8));
  /* the date line on the east side stays in the last column */
  EXPECT_EQ(EDL::TileForLocation(GeoPoint::FromDegrees(180, 0), 3).column, 7u);

  EXPECT_NEAR(EDL::TileRowLatitude(0, 0), 85.05112878, 1e-6);
  EXPECT_NEAR(EDL::TileRowLatitude(1, 1), 0, 1e-9);

  const auto nw = EDL::TileNorthWest({1, 1, 1});
  const auto se = EDL::TileSouthEast({1, 1, 1});
  EXPECT_NEAR(nw.longitude.Degrees(), 0, 1e-9);
  EXPECT_NEAR(nw.latitude.Degrees(), 85.05112878, 1e-6);
  EXPECT_NEAR(se.longitude.Degrees(), 180, 1e-9);
  EXPECT_NEAR(se.latitude.Degrees(), 0, 1e-9);
}

/** Tiles in memory, keyed like an MBTiles file. */
struct Tiles {
  std::map<std::tuple<unsigned, unsigned, unsigned>, std::string> tiles;
  unsigned fetches = 0;

  EDL::TileFetcher Fetcher() {
    return [this](const EDL::TileKey &k) {
      ++fetches;
      std::vector<std::byte> result;
      auto i = tiles.find({k.zoom, k.column, k.tms_row});
      if (i != tiles.end())
        for (char c : i->second)
          result.push_back(std::byte(c));
      return result;
    };
  }
};

TEST(EdlVerticalSpeed, LookupReadsThePixelOfTheLocation)
{
  /* a 4×4 tile of zoom 2 covering 0..90°E, 0..66.5°N, where only the
     north-west pixel holds lift */
  const GeoPoint where = GeoPoint::FromDegrees(10, 60);
  const auto key = EDL::TileForLocation(where, 2);
  ASSERT_EQ(key, (EDL::TileKey{2, 2, 2}));

  std::vector<std::uint8_t> rows(4 * 4 * 4, 0);
  rows[0] = 0; rows[1] = 0; rows[2] = 0; rows[3] = 255;
  Tiles tiles;
  tiles.tiles[{2, 2, 2}] = EncodePNG(4, 4, rows, Png(PNG_COLOR_TYPE_RGB_ALPHA));

  auto v = EDL::LookupVerticalSpeed(where, 2, tiles.Fetcher());
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(*v, 5.0);

  /* the south-east of the same tile is all zero: no value */
  EXPECT_FALSE(EDL::LookupVerticalSpeed(GeoPoint::FromDegrees(80, 5), 2,
                                        tiles.Fetcher()));
  /* no tile there */
  EXPECT_FALSE(EDL::LookupVerticalSpeed(GeoPoint::FromDegrees(-80, 5), 2,
                                        tiles.Fetcher()));
  EXPECT_FALSE(EDL::LookupVerticalSpeed(GeoPoint::Invalid(), 2,
                                        tiles.Fetcher()));
}

TEST(EdlVerticalSpeed, BrokenTilesGiveNoValue)
{
  const GeoPoint where = GeoPoint::FromDegrees(10, 60);
  const struct { const char *what; std::string data; } cases[] = {
    {"not an image", "<html>gateway error</html>"},
    {"cut short", EdlFixture::SolidTile(4, {0, 0, 0, 255}).substr(0, 30)},
    {"no alpha", EncodePNG(2, 2, std::vector<std::uint8_t>(12, 0))},
  };
  for (const auto &c : cases) {
    Tiles tiles;
    tiles.tiles[{2, 2, 2}] = c.data;
    EXPECT_FALSE(EDL::LookupVerticalSpeed(where, 2, tiles.Fetcher())) << c.what;
  }

  /* a fetcher that throws is no value either */
  EXPECT_FALSE(EDL::LookupVerticalSpeed(where, 2, [](const EDL::TileKey &)
                                          -> std::vector<std::byte> {
    throw std::runtime_error("disk I/O error");
  }));
}

} // namespace
