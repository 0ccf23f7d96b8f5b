#include "MovingMap/MbTilesFixture.hpp"
#include "MovingMap/Overlay/GeoImage.hpp"
#include "MovingMap/Overlay/GeoQuadrilateral.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "MovingMap/Overlay/MbTiles.hpp"
#include "support/TempDir.hpp"
#include "Toolkit/Image/Bitmap.hpp"

#include <geotiff.h>
#include <geovalues.h>
#include <xtiffio.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

const std::string kTexas =
  ZEPLOR_SHARED_DATA_DIR "/terrain/texas_3as_367x359.tif";

std::string
LoadError(const std::string &path)
{
  Bitmap bitmap;
  try {
    LoadGeoImage(Path(path.c_str()), bitmap);
  } catch (const std::runtime_error &e) {
    return e.what();
  }
  return "no error";
}

/* A 4 × 4 grey GeoTIFF with a tie point and pixel scale; model 2
   (geographic) or 1 (projected) with the given keys. */
void
WriteGeoTiff(const std::string &path, double lon, double lat, int model,
             int projected_cs = 0)
{
  TIFF *tif = XTIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  GTIF *gtif = GTIFNew(tif);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
  double tie[6] = {0, 0, 0, lon, lat, 0};
  double scale[3] = {0.5, 0.5, 0};
  TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tie);
  TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale);
  GTIFKeySet(gtif, GTModelTypeGeoKey, TYPE_SHORT, 1, model);
  GTIFKeySet(gtif, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
  if (model == ModelTypeGeographic)
    GTIFKeySet(gtif, GeographicTypeGeoKey, TYPE_SHORT, 1, GCS_WGS_84);
  else
    GTIFKeySet(gtif, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, projected_cs);
  GTIFWriteKeys(gtif);
  unsigned char row[4] = {10, 20, 30, 40};
  for (unsigned y = 0; y < 4; ++y)
    TIFFWriteScanline(tif, row, y, 0);
  GTIFFree(gtif);
  XTIFFClose(tif);
}

constexpr double kEps = 1e-9;

} // namespace

/* Pictures named after their web-map tile, and names that are not. */
TEST(GeoImageNames, TileNames)
{
  struct Case {
    const char *name;
    std::optional<WebMapTileName> tile;
  } const cases[] = {
    {"satellite-7-66-43", WebMapTileName{7, 66, 43}},
    {"7-66-43", WebMapTileName{7, 66, 43}},
    {"rain-3-4-2", WebMapTileName{3, 4, 2}},
    {"20-1048575-0", WebMapTileName{20, 1048575, 0}},
    {"7-66", std::nullopt},
    {"0-0-0", std::nullopt},
    {"21-0-0", std::nullopt},
    {"3-8-1", std::nullopt},
    {"3-1-8", std::nullopt},
    {"3-a-1", std::nullopt},
    {"3--1-1", std::nullopt},
    {"3-1-1-", std::nullopt},
    {"3-1-1-1", std::nullopt},
    {"3-+1-1", std::nullopt},
    {"4-99999999999-1", std::nullopt},
    {"radar-3-1-1", std::nullopt},
    {"", std::nullopt},
  };
  for (const auto &c : cases) {
    const auto tile = ParseWebMapTileName(c.name);
    ASSERT_EQ(tile.has_value(), c.tile.has_value()) << c.name;
    if (tile) {
      EXPECT_EQ(tile->zoom, c.tile->zoom) << c.name;
      EXPECT_EQ(tile->x, c.tile->x) << c.name;
      EXPECT_EQ(tile->y, c.tile->y) << c.name;
    }
  }
}

/* z7 x66 y43 covers 5.625–8.4375° E and 48.9225–50.7365° N. */
TEST(GeoImageNames, TileCorners)
{
  const GeoQuadrilateral q = TileToGeoQuadrilateral(7, 66, 43);
  EXPECT_NEAR(q.top_left.longitude.Degrees(), 5.625, kEps);
  EXPECT_NEAR(q.bottom_right.longitude.Degrees(), 8.4375, kEps);
  EXPECT_NEAR(q.top_left.latitude.Degrees(), 50.736455137, 1e-6);
  EXPECT_NEAR(q.bottom_right.latitude.Degrees(), 48.922499264, 1e-6);
  EXPECT_EQ(q.top_right.latitude, q.top_left.latitude);
  EXPECT_EQ(q.bottom_left.longitude, q.top_left.longitude);

  const GeoBounds b = q.GetBounds();
  EXPECT_NEAR(b.GetWest().Degrees(), 5.625, kEps);
  EXPECT_NEAR(b.GetNorth().Degrees(), 50.736455137, 1e-6);

  EXPECT_EQ(TileCountAtZoom(0), 1u);
  EXPECT_EQ(TileCountAtZoom(20), 1u << 20);
  EXPECT_EQ(TileCountAtZoom(25), 1u << 20);
}

/* The loader's refusals, each with its own message. */
TEST(GeoImageLoad, Errors)
{
  const TestUtil::TempDir dir;
  const auto at = [&](const char *name) { return (dir.Get() / name).string(); };

  TestUtil::WriteFile(at("radar.gif"), "GIF89a.......");
  WriteTIFF(at("plain.tif"), 8, 8, [](unsigned, unsigned) {
    return std::array<uint8_t, 3>{1, 2, 3};
  });
  /* a longitude no earth has */
  WriteGeoTiff(at("far.tif"), 400, 10, ModelTypeGeographic);
  /* a projected system PROJ knows nothing of */
  WriteGeoTiff(at("unknown.tif"), 1000, 1000, ModelTypeProjected, 32767);

  struct Case {
    std::string path;
    const char *message;
  } const cases[] = {
    {at("missing.png"), "Geo image file not found"},
    {dir.Get().string(), "Geo image file not found"},
    {at("radar.gif"), "Unsupported geo image file"},
    {at("plain.tif"), "Not a GeoTIFF file"},
    {at("far.tif"), "Invalid GeoTIFF bounds"},
    {at("unknown.tif"), "Invalid GeoTIFF bounds"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(LoadError(c.path), c.message) << c.path;
}

/* The real GeoTIFF: 367 × 359 cells of 3 arc seconds over Texas. */
TEST(GeoImageLoad, RealGeoTiff)
{
  const GeoImage geo = LoadGeoTiff(Path(kTexas.c_str()));
  EXPECT_TRUE(geo.image.IsDefined());

  const GeoQuadrilateral &q = geo.corners;
  for (const GeoPoint &p : {q.top_left, q.top_right, q.bottom_left,
                            q.bottom_right})
    EXPECT_TRUE(p.Check());
  EXPECT_NEAR((q.top_right.longitude - q.top_left.longitude).Degrees(),
              367 * 3 / 3600., 1e-6);
  EXPECT_NEAR((q.top_left.latitude - q.bottom_left.latitude).Degrees(),
              359 * 3 / 3600., 1e-6);
  EXPECT_EQ(q.top_left.longitude, q.bottom_left.longitude);
  /* in Texas */
  EXPECT_GT(q.top_left.longitude.Degrees(), -107);
  EXPECT_LT(q.top_right.longitude.Degrees(), -93);
  EXPECT_GT(q.bottom_left.latitude.Degrees(), 25);
  EXPECT_LT(q.top_left.latitude.Degrees(), 37);
}

/* A projected GeoTIFF (UTM zone 32 N) is converted through PROJ: its
   tie point on the zone's central meridian lies at 9° E. */
TEST(GeoImageLoad, ProjectedGeoTiff)
{
  const TestUtil::TempDir dir;
  const std::string path = (dir.Get() / "utm.tif").string();
  WriteGeoTiff(path, 500000, 5650000, ModelTypeProjected, 32632);

  const GeoImage geo = LoadGeoTiff(Path(path.c_str()));
  const GeoQuadrilateral &q = geo.corners;
  EXPECT_NEAR(q.top_left.longitude.Degrees(), 9, 1e-6);
  EXPECT_NEAR(q.top_left.latitude.Degrees(), 51.0, 0.1);
  /* two metres east and south */
  EXPECT_GT(q.bottom_right.longitude.Degrees(), 9);
  EXPECT_LT(q.bottom_right.latitude.Degrees(), q.top_left.latitude.Degrees());
  EXPECT_NEAR((q.top_left.latitude - q.bottom_left.latitude).Degrees(),
              2 / 111200., 1e-6);
}

/* Above 512 pixels a side a picture is cut into cells of about 128
   pixels, at most 32 a side; 512 and below are clipped instead. */
TEST(MapOverlayBitmap, Grid)
{
  struct Case {
    PixelSize picture, grid;
  } const cases[] = {
    {{600, 300}, {5, 3}},
    {{2000, 100}, {16, 1}},
    {{5000, 5000}, {32, 32}},
    {{513, 1}, {5, 1}},
    {{512, 512}, {0, 0}},
    {{1, 1}, {0, 0}},
  };
  for (const auto &c : cases) {
    const PixelSize g = MapOverlayBitmap::GetGrid(c.picture);
    EXPECT_EQ(g.width, c.grid.width) << c.picture.width << "x" << c.picture.height;
    EXPECT_EQ(g.height, c.grid.height) << c.picture.width << "x" << c.picture.height;
  }
}

/* The point test: inside or on the edge of the quadrilateral, a
   skewed one included. */
TEST(MapOverlayBitmap, IsInside)
{
  const auto d = GeoPoint::FromDegrees;
  const GeoQuadrilateral skewed{d(0, 10), d(10, 12), d(2, 0), d(12, 2)};
  const MapOverlayBitmap overlay(Bitmap{}, skewed, "skewed");
  EXPECT_STREQ(overlay.GetLabel(), "skewed");

  struct Case {
    GeoPoint p;
    bool inside;
  } const cases[] = {
    {d(6, 6), true},
    {d(0, 10), true},         /* a corner */
    {d(5, 11), true},         /* on the top edge */
    {d(7, 1), true},          /* on the bottom edge */
    {d(0.5, 1), false},       /* in the box, outside the shape */
    {d(11.5, 11), false},
    {d(20, 5), false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(overlay.IsInside(c.p), c.inside)
      << c.p.longitude.Degrees() << " " << c.p.latitude.Degrees();
  char buffer[8] = "x";
  EXPECT_FALSE(overlay.GetInfoAt(d(6, 6), buffer, sizeof(buffer)));
}

/* Picture coordinates of plane points: corners, the centre of a
   trapezoid, points outside and, within rounding, on its edges. */
TEST(MapOverlayBitmap, InverseBilinear)
{
  const auto d = GeoPoint::FromDegrees;
  const auto r = [](double deg) { return deg * M_PI / 180; };
  const GeoQuadrilateral square{d(0, 1), d(1, 1), d(0, 0), d(1, 0)};
  const GeoQuadrilateral trapezoid{d(0, 2), d(4, 2), d(-1, 0), d(5, 0)};

  struct Case {
    const GeoQuadrilateral &q;
    double x, y, u, v;
  } const cases[] = {
    {square, 0, 1, 0, 0},
    {square, 1, 0, 1, 1},
    {square, 0.25, 0.75, 0.25, 0.25},
    /* a parallelogram extrapolates */
    {square, 2, 0.5, 2, 0.5},
    {trapezoid, 2, 1, 0.5, 0.5},
    {trapezoid, -1, 0, 0, 1},
    {trapezoid, 4, 2, 1, 0},
    {trapezoid, 9, 1, -1, -1},
    {trapezoid, 4.5 + 1e-12, 1, 1, 0.5},
  };
  for (const auto &c : cases) {
    const QuadUV uv = InverseBilinear(c.q, r(c.x), r(c.y));
    EXPECT_NEAR(uv.u, c.u, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(uv.v, c.v, 1e-9) << c.x << "," << c.y;
  }
}

/* The zoom range an MBTiles file is used in, from its metadata and its
   tiles. */
TEST(MbTilesReader, ZoomRange)
{
  const TestUtil::TempDir dir;
  const std::string png = TestUtil::SolidPNG(1, 2, 3, 1);

  struct Case {
    const char *name;
    std::vector<std::pair<const char *, const char *>> meta;
    std::vector<int> zooms;
    unsigned min, max;
  } const cases[] = {
    {"min0-from0", {{"minzoom", "0"}, {"maxzoom", "14"}}, {0, 14}, 14, 14},
    {"min0-from2", {{"minzoom", "0"}, {"maxzoom", "14"}}, {2, 14}, 2, 14},
    {"swapped", {{"minzoom", "5"}, {"maxzoom", "3"}}, {}, 3, 5},
    {"no-metadata", {}, {6, 7, 9}, 6, 9},
    {"empty", {}, {}, 1, 1},
    {"max-junk", {{"minzoom", "4"}, {"maxzoom", "12a"}}, {2, 8}, 4, 8},
    {"over-30", {{"minzoom", "31"}, {"maxzoom", "40"}}, {}, 30, 30},
    {"only-min", {{"minzoom", "7"}}, {}, 7, 7},
  };
  for (const auto &c : cases) {
    const std::string path = (dir.Get() / (std::string(c.name) + ".mbtiles")).string();
    {
      TestUtil::MbTilesWriter w(path);
      for (const auto &[k, v] : c.meta)
        w.Meta(k, v);
      for (int z : c.zooms)
        w.Tile(z, 0, 0, png);
    }
    const MbTilesReader reader(Path(path.c_str()));
    EXPECT_EQ(reader.GetMinZoom(), c.min) << c.name;
    EXPECT_EQ(reader.GetMaxZoom(), c.max) << c.name;
  }
}

/* Bounds and format from the metadata; a malformed value leaves the
   bounds invalid and then every point is inside. */
TEST(MbTilesReader, BoundsAndFormat)
{
  const TestUtil::TempDir dir;
  struct Case {
    const char *bounds;
    bool valid;
  } const cases[] = {
    {"5.5,45,10.5,48.25", true},
    {" 5.5, 45 ,10.5,48.25", true},
    {"5.5,45,10.5", false},
    {"5.5,45,10.5,48,1", false},
    {"5.5,45,east,48", false},
  };
  unsigned i = 0;
  for (const auto &c : cases) {
    const std::string path = (dir.Get() / ("b" + std::to_string(i++))).string();
    TestUtil::MbTilesWriter(path)
      .Meta("bounds", c.bounds)
      .Meta("format", "png-with-a-long-name-beyond-thirty-one-bytes");
    const MbTilesOverlay overlay(Path(path.c_str()), "label");
    const MbTilesReader &r = overlay.GetReader();
    EXPECT_EQ(r.GetBounds().IsValid(), c.valid) << c.bounds;
    EXPECT_STREQ(r.GetFormat(), "png-with-a-long-name-beyond-thi");
    EXPECT_TRUE(overlay.IsInside(GeoPoint::FromDegrees(7, 46))) << c.bounds;
    EXPECT_EQ(overlay.IsInside(GeoPoint::FromDegrees(-60, 0)), !c.valid)
      << c.bounds;
    if (c.valid) {
      EXPECT_NEAR(r.GetBounds().GetWest().Degrees(), 5.5, kEps);
      EXPECT_NEAR(r.GetBounds().GetNorth().Degrees(), 48.25, kEps);
    }
  }
}

/* Files that are no MBTiles file are refused with SQLite's message. */
TEST(MbTilesReader, OpenErrors)
{
  const TestUtil::TempDir dir;
  const std::string junk = (dir.Get() / "junk.mbtiles").string();
  TestUtil::WriteFile(junk, std::string(4096, 'x'));
  const std::string tiles_only = (dir.Get() / "tiles-only.mbtiles").string();
  TestUtil::MbTilesWriter(tiles_only, false);

  for (const std::string &path : {(dir.Get() / "missing").string(), junk,
                                  tiles_only})
    EXPECT_THROW(MbTilesReader{Path(path.c_str())}, std::runtime_error) << path;
}

/* Tile keys count rows from the south. */
TEST(MbTilesReader, TileKeys)
{
  const MbTilesTileKey k = LonLatToTmsTile(GeoPoint::FromDegrees(7, 50), 7);
  EXPECT_EQ(k.x, 66);
  EXPECT_EQ(k.y, 127 - 43);
  EXPECT_EQ(LonLatToTmsTile(GeoPoint::FromDegrees(180, 89), 3).x, 7);
  EXPECT_EQ(LonLatToTmsTile(GeoPoint::FromDegrees(180, 89), 3).y, 7);
  EXPECT_EQ(LonLatToTmsTile(GeoPoint::FromDegrees(-180, -89), 3).y, 0);

  const GeoQuadrilateral q = TmsTileToGeoQuadrilateral(k);
  const GeoQuadrilateral web = TileToGeoQuadrilateral(7, 66, 43);
  EXPECT_NEAR(q.top_left.latitude.Radians(), web.top_left.latitude.Radians(), kEps);
  EXPECT_NEAR(q.bottom_right.longitude.Radians(),
              web.bottom_right.longitude.Radians(), kEps);
}
