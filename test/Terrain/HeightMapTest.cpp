#include "TerrainTestUtil.hpp"
#include "Terrain/RasterHeightMap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace TerrainTest;

namespace {

constexpr unsigned WIDTH = 1100, HEIGHT = 600;

/* a raster of 256-pixel tiles over 5°..10° E, 45°..47° N, all tiles
   loaded when asked */
struct Raster {
  FakeCodeStream stream;
  RasterHeightMap map;

  Raster(std::function<int(unsigned, unsigned)> f, bool load_all,
         unsigned tile = 256)
    :stream(WIDTH, HEIGHT, tile, tile, std::move(f)) {
    LoadOverview(map, stream, load_all);
  }

  /* loads the tiles around a pixel, as a tile update does */
  void LoadAround(int x, int y, unsigned radius) {
    std::shared_mutex mutex;
    NullOperationEnvironment env;
    map.GetTileCache().PollTiles(x, y, radius);
    TerrainTileLoader loader(mutex, map.GetTileCache(), false, true, env);
    ASSERT_TRUE(stream.Decode(loader));
    map.GetTileCache().FinishTileUpdate();
  }

  TerrainHeight At(double x, double y) const {
    return map.GetHeight(PixelCenter(map, x, y));
  }

  TerrainHeight Interpolated(double fx, double fy) const {
    return map.GetInterpolatedHeight(FineLocation(map, fx, fy));
  }
};

int
Bumpy(unsigned x, unsigned y)
{
  return int((x * x + 7 * y) % 3000);
}

/* The projection between locations and fine pixels, and the distances
   derived from it. */
TEST(RasterProjection, Conversions)
{
  Raster r(Plane, false);
  const RasterProjection &p = r.map.GetProjection();

  EXPECT_NEAR(p.GetXScale() / (WIDTH * 256 / Angle::Degrees(5).Radians()), 1, 1e-12);
  EXPECT_NEAR(p.GetYScale() / (HEIGHT * 256 / Angle::Degrees(2).Radians()), 1, 1e-12);

  const RasterLocation nw = p.ProjectFine(GeoPoint::FromDegrees(5.0000001, 46.9999999));
  EXPECT_NEAR(nw.x, 0, 1);
  EXPECT_NEAR(nw.y, 0, 1);
  const RasterLocation se = p.ProjectFine(GeoPoint::FromDegrees(9.9999999, 45.0000001));
  EXPECT_NEAR(se.x, WIDTH * 256 - 1, 1);
  EXPECT_NEAR(se.y, HEIGHT * 256 - 1, 1);

  /* the integer offsets cost up to one fine unit (1/76800 degree) */
  const GeoPoint back = p.UnprojectCoarse({550, 300});
  EXPECT_NEAR(back.longitude.Degrees(), 7.5, 2e-5);
  EXPECT_NEAR(back.latitude.Degrees(), 46, 2e-5);
  EXPECT_EQ(p.ProjectCoarseRound(back), (RasterLocation{550, 300}));

  /* far outside: saturated, never wrapped into the raster */
  const RasterLocation far = p.ProjectFine(GeoPoint::FromDegrees(179, -89));
  EXPECT_GE(unsigned(far.x), WIDTH * 256);
  EXPECT_GE(unsigned(far.y), HEIGHT * 256);

  /* a degree of latitude is 600 / 2 pixels */
  const double degree = GeoPoint::FromDegrees(7, 45).Distance(GeoPoint::FromDegrees(7, 46));
  EXPECT_NEAR(p.DistancePixelsFine(degree), 300 * 256, 1);
  EXPECT_EQ(p.DistancePixelsFine(-5), 0u);

  /* one pixel's diagonal: the longer of its sides (north-south here)
     times the square root of 2 */
  const GeoPoint centre = GeoPoint::FromDegrees(7.5, 46);
  const double pixel_height = degree / 300;
  EXPECT_NEAR(p.GetDiagonalStep(centre, 256), pixel_height * M_SQRT2, pixel_height * 0.01);
}

/* Points around the raster have no data; inside, an unloaded tile gives
   the overview's value and a loaded one its own sample, until it is
   released. */
TEST(RasterHeightMap, PointLookups)
{
  Raster r(Bumpy, false, 16);
  const RasterHeightMap &map = r.map;

  for (const GeoPoint p : {GeoPoint::FromDegrees(4.99, 46), GeoPoint::FromDegrees(7, 47.01),
                           GeoPoint::FromDegrees(10.01, 46), GeoPoint::FromDegrees(7, 44.99),
                           GeoPoint::FromDegrees(-170, 46), GeoPoint::Invalid()}) {
    EXPECT_EQ(map.GetHeight(p), TerrainHeight::Invalid());
    EXPECT_EQ(map.GetInterpolatedHeight(p), TerrainHeight::Invalid());
  }
  EXPECT_EQ(r.At(WIDTH, 10), TerrainHeight::Invalid());
  EXPECT_EQ(r.At(10, HEIGHT), TerrainHeight::Invalid());
  EXPECT_EQ(r.At(-1, 10), TerrainHeight::Invalid());
  EXPECT_NE(r.At(WIDTH - 1, HEIGHT - 1), TerrainHeight::Invalid());

  /* the corners of the bounds */
  EXPECT_EQ(map.GetHeight(GeoPoint::FromDegrees(5.00001, 46.99999)).GetValue(), Bumpy(0, 0));

  /* the overview between its samples at pixels 16 and 32 */
  const auto overview_value = [](unsigned x, unsigned y) {
    const int h00 = Bumpy(16, 0), h10 = Bumpy(32, 0);
    const int h01 = Bumpy(16, 16), h11 = Bumpy(32, 16);
    const int fx = (x % 16) * 16, fy = (y % 16) * 16;
    return ((h10 * fx + h00 * (256 - fx)) * (256 - fy) +
            fy * (h11 * fx + h01 * (256 - fx))) >> 16;
  };
  EXPECT_EQ(r.At(17, 5).GetValue(), overview_value(17, 5));
  ASSERT_NE(Bumpy(17, 5), overview_value(17, 5));

  r.LoadAround(17, 5, 0);
  ASSERT_TRUE(map.GetTileCache().GetTile(1).IsLoaded());
  EXPECT_EQ(r.At(17, 5).GetValue(), Bumpy(17, 5));
  for (unsigned y = 0; y < 32; ++y)
    for (unsigned x = 0; x < 32; ++x)
      ASSERT_EQ(r.At(x, y).GetValue(), Bumpy(x, y)) << x << "," << y;

  /* tiles around a far point push it out */
  r.LoadAround(1000, 500, 300);
  ASSERT_FALSE(map.GetTileCache().GetTile(1).IsLoaded());
  EXPECT_EQ(r.At(17, 5).GetValue(), overview_value(17, 5));
}

/* Bilinear interpolation on a plane is exact inside a tile and across
   the border into a loaded neighbour; at the edge of the loaded area
   the sample stands in for the missing neighbour. */
TEST(RasterHeightMap, Interpolation)
{
  Raster r(Plane, true);

  for (const auto &[fx, fy] : std::vector<std::pair<unsigned, unsigned>>{
         {100 * 256, 100 * 256}, {100 * 256 + 77, 100 * 256 + 200},
         {300 * 256 + 255, 20 * 256 + 1},
         /* last column, last row and last corner of tile 0 (fractions
            away from a whole metre, where rounding would decide) */
         {255 * 256 + 200, 10 * 256 + 100}, {100 * 256 + 10, 255 * 256 + 200},
         {255 * 256 + 200, 255 * 256 + 100}}) {
    EXPECT_EQ(r.Interpolated(fx, fy).GetValue(), int((fx + 2 * fy) / 256))
      << fx << "," << fy;
  }
  EXPECT_EQ(r.Interpolated(256 * 256, 10 * 256).GetValue(), Plane(256, 10));

  /* the raster's own last column and row have no neighbour */
  EXPECT_EQ(r.Interpolated(1099 * 256 + 250, 10 * 256).GetValue(), Plane(1099, 10));
  EXPECT_EQ(r.Interpolated(10 * 256, 599 * 256 + 250).GetValue(), Plane(10, 599));

  /* at the edge of the loaded area a tile's last column keeps its own
     sample; inside the tile nothing changes */
  Raster part(Plane, false);
  part.LoadAround(100, 100, 0);
  const RasterTileCache &cache = part.map.GetTileCache();
  unsigned column = 0;
  while (column + 1 < 5 && !(cache.GetTile(column).IsLoaded() &&
                             !cache.GetTile(column + 1).IsLoaded()))
    ++column;
  ASSERT_LT(column + 1, 5u);
  const unsigned last = column * 256 + 255;
  EXPECT_EQ(part.Interpolated(last * 256 + 250, 10 * 256).GetValue(), Plane(last, 10));
  EXPECT_EQ(part.Interpolated(last * 256 + 250, 10 * 256 + 128).GetValue(),
            Plane(last, 10) + 1);
  EXPECT_EQ(part.Interpolated(100 * 256 + 77, 100 * 256 + 200).GetValue(),
            int((100 * 256 + 77 + 2 * (100 * 256 + 200)) / 256));

  /* the same from the overview */
  Raster o(Plane, false);
  EXPECT_EQ(o.Interpolated(100 * 256 + 77, 100 * 256 + 200).GetValue(),
            int((100 * 256 + 77 + 2 * (100 * 256 + 200)) / 256));
}

/* Heights of a raster cut into tiles equal those of the same raster in
   one tile, at every fine position around the tile borders, for
   interpolated points and scan lines alike. */
TEST(RasterHeightMap, TileBordersMatchASingleTile)
{
  Raster tiled(Bumpy, true, 256), whole(Bumpy, true, 2048);
  ASSERT_GT(tiled.map.GetTileCache().GetTile(1).GetStartX(), 0u);

  for (unsigned y = 250 * 256; y < 262 * 256; y += 37)
    for (unsigned x = 506 * 256; x < 518 * 256; x += 41)
      ASSERT_EQ(tiled.Interpolated(x, y), whole.Interpolated(x, y))
        << x << "," << y;

  constexpr unsigned N = 300;
  TerrainHeight a[N], b[N];
  const auto from = FineLocation(tiled.map, 200 * 256 + 3, 230 * 256 + 9);
  const auto to = FineLocation(tiled.map, 330 * 256 + 77, 290 * 256 + 1);
  tiled.map.ScanLine(from, to, a, N, true);
  whole.map.ScanLine(from, to, b, N, true);
  for (unsigned i = 0; i < N; ++i)
    ASSERT_EQ(a[i], b[i]) << i;
}

/* Next to water (or no data) the first sample is returned unchanged;
   single reads return water as it is. */
TEST(RasterHeightMap, InterpolationNextToWater)
{
  const auto f = [](unsigned x, unsigned y) {
    if (x == 100 && y == 100)
      return -31000;
    if (x == 200 && y == 200)
      return int(TerrainHeight::INVALID);
    return Plane(x, y);
  };

  Raster r(f, true);
  EXPECT_EQ(r.Interpolated(99 * 256 + 200, 100 * 256 + 10).GetValue(), Plane(99, 100));
  EXPECT_EQ(r.Interpolated(100 * 256 + 10, 99 * 256 + 200).GetValue(), Plane(100, 99));
  EXPECT_EQ(r.Interpolated(99 * 256 + 200, 99 * 256 + 200).GetValue(), Plane(99, 99));
  EXPECT_EQ(r.Interpolated(100 * 256 + 100, 100 * 256 + 100).GetValue(), -31000);
  EXPECT_EQ(r.At(100, 100).GetValue(), -31000);
  EXPECT_TRUE(r.At(100, 100).IsWater());

  EXPECT_EQ(r.Interpolated(199 * 256 + 200, 200 * 256).GetValue(), Plane(199, 200));
  EXPECT_EQ(r.Interpolated(200 * 256 + 5, 200 * 256 + 5), TerrainHeight::Invalid());

  /* in the overview: pixel (100, 100) lies between the samples of pixels
     96 and 112; water at (112, 96) leaves the one at (96, 96) */
  const auto g = [](unsigned x, unsigned y) {
    return x == 112 && y == 96 ? -31000 : Plane(x, y);
  };
  Raster o(g, false, 16);
  EXPECT_EQ(o.At(100, 100).GetValue(), Plane(96, 96));
}

/* Scan lines: -32768 outside the raster, evenly spaced samples inside. */
TEST(RasterHeightMap, ScanLine)
{
  Raster r(Plane, true);
  const RasterHeightMap &map = r.map;
  constexpr unsigned N = 200;
  TerrainHeight buffer[N];

  /* a row across the whole raster, from outside on the west */
  const GeoPoint start = FineLocation(map, -110 * 256., 300 * 256.);
  const GeoPoint end = FineLocation(map, 1099 * 256., 300 * 256.);
  map.ScanLine(start, end, buffer, N, false);

  unsigned first_valid = N;
  for (unsigned i = 0; i < N; ++i)
    if (!buffer[i].IsInvalid()) {
      first_valid = i;
      break;
    }
  /* 110 of 1209 pixels lie outside: about 18 of 200 samples */
  EXPECT_GE(first_valid, 17u);
  EXPECT_LE(first_valid, 19u);
  for (unsigned i = first_valid; i < N; ++i) {
    ASSERT_FALSE(buffer[i].IsInvalid()) << i;
    const double x = -110 + 1209. * i / (N - 1);
    EXPECT_NEAR(buffer[i].GetValue(), Plane(0, 300) + x, 7) << i;
    if (i > first_valid) {
      EXPECT_GE(buffer[i].GetValue(), buffer[i - 1].GetValue());
    }
  }

  /* diagonally through loaded tiles: 200 samples are too few to
     interpolate (nearest pixels), 1000 are enough (within a tile's last
     row and column the next row or column is not reached) */
  const GeoPoint a = FineLocation(map, 10 * 256., 10 * 256.);
  const GeoPoint b = FineLocation(map, 1000 * 256., 500 * 256.);
  map.ScanLine(a, b, buffer, N, true);
  for (unsigned i = 0; i < N; ++i) {
    const double x = 10 + 990. * i / (N - 1), y = 10 + 490. * i / (N - 1);
    EXPECT_NEAR(buffer[i].GetValue(), x + 2 * y, 3) << i;
  }

  constexpr unsigned M = 1000;
  TerrainHeight fine[M];
  Raster o(Plane, false);
  for (const RasterHeightMap *m : {&map, static_cast<const RasterHeightMap *>(&o.map)}) {
    m->ScanLine(a, b, fine, M, true);
    for (unsigned i = 0; i < M; ++i) {
      const double x = 10 + 990. * i / (M - 1), y = 10 + 490. * i / (M - 1);
      EXPECT_NEAR(fine[i].GetValue(), x + 2 * y, 2.05) << i;
    }
  }

  /* the overview's nearest samples are 16 pixels apart */
  o.map.ScanLine(a, b, buffer, N, true);
  for (unsigned i = 0; i < N; ++i) {
    const double x = 10 + 990. * i / (N - 1), y = 10 + 490. * i / (N - 1);
    EXPECT_NEAR(buffer[i].GetValue(), x + 2 * y, 48) << i;
    EXPECT_EQ(buffer[i].GetValue() % 16, 0);
  }

  const auto all_invalid = [&](unsigned n) {
    for (unsigned i = 0; i < n; ++i)
      if (!buffer[i].IsInvalid())
        return false;
    return true;
  };

  /* a line that only grazes the raster: fewer than two samples inside */
  map.ScanLine(FineLocation(map, -5000 * 256., 300 * 256.),
               FineLocation(map, 100, 300 * 256.), buffer, N, false);
  EXPECT_TRUE(all_invalid(N));

  /* entirely outside, zero length */
  map.ScanLine(GeoPoint::FromDegrees(1, 46), GeoPoint::FromDegrees(2, 46), buffer, N, true);
  EXPECT_TRUE(all_invalid(N));
  map.ScanLine(a, a, buffer, N, true);
  EXPECT_TRUE(all_invalid(N));

  /* a single sample is never enough */
  map.ScanLine(a, b, buffer, 1, false);
  EXPECT_TRUE(all_invalid(1));
}

/* flat 100 m with a ridge of 2000 m over columns 700 to 800 */
int
Ridge(unsigned x, unsigned)
{
  return x >= 700 && x <= 800 ? 2000 : 100;
}

/* The glide line of Intersection: the last clear pixel before the first
   obstacle, found by coarse sampling and refinement. */
TEST(RasterHeightMap, Intersection)
{
  Raster r(Ridge, true);
  const RasterHeightMap &map = r.map;
  const GeoPoint origin = PixelCorner(map, 100, 300);
  const GeoPoint far_east = PixelCorner(map, 1000, 300);

  const GeoPoint hit = map.Intersection(origin, 1500, 0, far_east, 0);
  ASSERT_TRUE(hit.IsValid());
  const RasterLocation p = map.GetProjection().ProjectCoarseRound(hit);
  EXPECT_EQ(p.x, 699);
  EXPECT_EQ(p.y, 300);

  /* high enough: clear all the way */
  EXPECT_FALSE(map.Intersection(origin, 2500, 0, far_east, 0).IsValid());

  /* the minimum height is an obstacle too */
  const GeoPoint floor = map.Intersection(origin, 1500, 1000, far_east, 1200);
  ASSERT_TRUE(floor.IsValid());
  /* 1500 - 1000 × s / 900 < 1200 after s = 270 (rounding adds a
     metre or a pixel) */
  EXPECT_NEAR(map.GetProjection().ProjectCoarseRound(floor).x, 370, 2);

  /* one pixel */
  EXPECT_FALSE(map.Intersection(origin, 1500, 0, PixelCorner(map, 100.2, 300.2), 0).IsValid());

  /* leaving the raster before the ridge */
  EXPECT_FALSE(map.Intersection(origin, 1500, 0, PixelCorner(map, 100, -300), 0).IsValid());

  /* the ridge from the overview: coarser, but before it */
  Raster o(Ridge, false);
  const GeoPoint coarse = o.map.Intersection(origin, 1500, 0, far_east, 0);
  ASSERT_TRUE(coarse.IsValid());
  const int x = o.map.GetProjection().ProjectCoarseRound(coarse).x;
  EXPECT_LT(x, 700);
  EXPECT_GE(x, 700 - 32);
}

/* Water counts as 0 m; no data ends the search without result, and so
   does a glide that reaches 0 m over ground below sea level. */
TEST(RasterHeightMap, IntersectionWaterAndNoData)
{
  Raster water([](unsigned, unsigned) { return -31000; }, true);
  const RasterHeightMap &map = water.map;
  const GeoPoint origin = PixelCorner(map, 100, 300);
  const GeoPoint east = PixelCorner(map, 1000, 300);

  /* from 401 m losing 2 m per pixel: below the water's 0 m at pixel
     301, an obstacle rather than a way down to -31000 m */
  const GeoPoint hit = map.Intersection(origin, 401, 1800, east, -2000);
  ASSERT_TRUE(hit.IsValid());
  EXPECT_EQ(map.GetProjection().ProjectCoarseRound(hit).x, 300);

  Raster basin([](unsigned, unsigned) { return -400; }, true);
  EXPECT_FALSE(basin.map.Intersection(origin, 401, 1800, east, -2000).IsValid());

  Raster hole([](unsigned x, unsigned) { return x >= 500 ? int(TerrainHeight::INVALID) : 100; },
              true);
  EXPECT_FALSE(hole.map.Intersection(origin, 400, 0, east, 0).IsValid());
}

/* The route planner's pixel walk: climbing, the ceiling, the raster's
   edge. */
TEST(RasterHeightMap, FirstIntersection)
{
  Raster r(Ridge, true);
  const RasterHeightMap &map = r.map;

  /* clear: no result */
  auto result = map.FirstIntersection({250, 300}, {450, 300}, 2500, 2500, 0,
                                      5000, 0, false);
  EXPECT_FALSE(result.found);

  /* the ridge at 700 raises the line to 2000 + 50, which clears the
     ridge top; 32 pixels on the walk stops there */
  result = map.FirstIntersection({650, 300}, {850, 300}, 1000, 1000, 0,
                                 5000, 50, false);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.location, (RasterLocation{700 + 32, 300}));
  EXPECT_EQ(result.height, 2050);

  /* an obstacle above the ceiling: the last clear pixel before it */
  result = map.FirstIntersection({650, 300}, {850, 300}, 1000, 1000, 0,
                                 1500, 50, false);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.location, (RasterLocation{699, 300}));
  EXPECT_EQ(result.height, 1000);

  /* a start above the ceiling, or on terrain above it */
  result = map.FirstIntersection({650, 300}, {850, 300}, 1000, 1000, 0,
                                 900, 50, false);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.location, (RasterLocation{650, 300}));
  result = map.FirstIntersection({750, 300}, {850, 300}, 500, 500, 0,
                                 1800, 50, false);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.height, 2000);

  /* a start outside the raster */
  result = map.FirstIntersection({-5, 300}, {850, 300}, 1000, 1000, 0,
                                 5000, 50, false);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.location, (RasterLocation{-5, 300}));

  /* leaving the raster before any obstacle: no result */
  result = map.FirstIntersection({100, 300}, {100, -100}, 1000, 1000, 0,
                                 5000, 50, false);
  EXPECT_FALSE(result.found);

  /* a rising line (slope in 1/4096 m per pixel) limited to the end
     height: the ridge still stops it */
  result = map.FirstIntersection({600, 300}, {690, 300}, 1000, 1100, 4096 * 10,
                                 5000, 0, true);
  EXPECT_FALSE(result.found);
  result = map.FirstIntersection({600, 300}, {760, 300}, 1000, 1100, 4096 * 10,
                                 1900, 0, true);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.location, (RasterLocation{699, 300}));
  EXPECT_EQ(result.height, 1100);
}

} // namespace
