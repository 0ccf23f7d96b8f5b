#include "MovingMap/MbTilesFixture.hpp"
#include "MovingMap/Overlay/GeoImage.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "MovingMap/Overlay/MbTiles.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Toolkit/Canvas/GL/GLFixture.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/LoadPNG.hpp"
#include "Toolkit/Image/LoadTIFF.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

constexpr PixelSize kSize{400, 300};
const RGB kTileRed{220, 0, 0}, kTileBlue{0, 0, 220};

using Colour = std::function<std::array<uint8_t, 3>(unsigned x, unsigned y)>;

std::string
EncodeRGB(unsigned w, unsigned h, const Colour &colour)
{
  std::vector<uint8_t> rows;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      for (uint8_t c : colour(x, y))
        rows.push_back(c);
  return EncodePNG(w, h, rows);
}

Bitmap
MakeBitmap(unsigned w, unsigned h, const Colour &colour)
{
  Bitmap b;
  EXPECT_TRUE(b.Load(LoadPNG(AsBytes(EncodeRGB(w, h, colour)))));
  return b;
}

/* red left, blue right */
std::array<uint8_t, 3>
LeftRight(unsigned x, unsigned w)
{
  return x < w / 2 ? std::array<uint8_t, 3>{220, 0, 0}
                   : std::array<uint8_t, 3>{0, 0, 220};
}

WindowProjection
View(GeoPoint center, double zoom, PixelSize size = kSize)
{
  WindowProjection p;
  p.SetScreenSize(size);
  p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
  p.SetGeoLocation(center);
  p.SetZoomLevel(zoom);
  p.UpdateScreenBounds();
  return p;
}

class OverlayDraw : public GLFixture800 {};

} // namespace

/* A web-map tile lies on its corners: at zoom 9 around its north-west
   corner only the south-east quarter of the screen is covered. */
TEST_F(OverlayDraw, TileOnItsCorners)
{
  const GeoQuadrilateral q = TileToGeoQuadrilateral(7, 66, 43);
  MapOverlayBitmap tile(MakeBitmap(256, 256, [](unsigned, unsigned) {
    return std::array<uint8_t, 3>{220, 0, 0};
  }), q, "");
  tile.SetSimpleQuad(true);

  Surface s(kSize);
  tile.Draw(s.GetCanvas(), View(q.top_left, 9));
  EXPECT_TRUE(s(300, 250).Near(kTileRed)) << s(300, 250);
  EXPECT_TRUE(s(100, 50).Near(kWhite)) << s(100, 50);
  EXPECT_TRUE(s(300, 50).Near(kWhite)) << s(300, 50);
  EXPECT_TRUE(s(100, 250).Near(kWhite)) << s(100, 250);
}

/* A zoom-8 tile at map zoom 16 is 65536 pixels wide.  Clipped with its
   texture coordinates it shows, under each screen pixel, the texel of
   that place: a tile whose red channel grows with the column is probed
   at several places along it.  Its west edge is where it lies. */
TEST_F(OverlayDraw, TileFarAboveItsZoomStaysOnScreen)
{
  const GeoQuadrilateral q = TileToGeoQuadrilateral(8, 133, 86);
  MapOverlayBitmap tile(MakeBitmap(256, 256, [](unsigned x, unsigned) {
    return std::array<uint8_t, 3>{uint8_t(x), 0, uint8_t(255 - x)};
  }), q, "");
  tile.SetSimpleQuad(true);

  const Angle lat = q.top_left.latitude.Fraction(q.bottom_left.latitude, 0.5);
  for (double u : {0.1, 0.5, 0.9, 0.97}) {
    const GeoPoint at(q.top_left.longitude.Fraction(q.top_right.longitude, u),
                      lat);
    Surface s(kSize);
    tile.Draw(s.GetCanvas(), View(at, 16));
    const RGB c = s(200, 150);
    const double expected = u * 256 - 0.5;
    EXPECT_NEAR(c.r, expected, 2) << u;
    EXPECT_NEAR(c.b, 255 - expected, 2) << u;
    /* 200 pixels to the left: 200/65536 of the tile less */
    EXPECT_NEAR(s(0, 150).r, expected - 200. / 256, 2) << u;
  }
  {
    const GeoPoint west(q.top_left.longitude, lat);
    Surface s(kSize);
    tile.Draw(s.GetCanvas(), View(west, 16));
    EXPECT_TRUE(s(100, 150).Near(kWhite)) << s(100, 150);
    EXPECT_FALSE(s(300, 150).Near(kWhite)) << s(300, 150);
  }
}

/* Bottom-up pictures (TIFF) are drawn upright like top-down ones (PNG),
   through the clipping way (256 pixels) and the grid (600 pixels). */
TEST_F(OverlayDraw, FlippedPicturesUpright)
{
  const TestUtil::TempDir dir;
  const auto d = GeoPoint::FromDegrees;
  const GeoQuadrilateral q{d(6.9, 51.1), d(7.1, 51.1), d(6.9, 50.9),
                           d(7.1, 50.9)};
  /* red top half, blue bottom half */
  auto top_bottom = [](unsigned h) {
    return [h](unsigned, unsigned y) {
      return y < h / 2 ? std::array<uint8_t, 3>{220, 0, 0}
                       : std::array<uint8_t, 3>{0, 0, 220};
    };
  };

  for (unsigned size : {256u, 600u}) {
    const std::string tif = (dir.Get() / ("p" + std::to_string(size) + ".tif")).string();
    WriteTIFF(tif, size, size, top_bottom(size));
    Bitmap flipped;
    ASSERT_TRUE(flipped.Load(LoadTiffFile(Path(tif.c_str()))));
    ASSERT_TRUE(flipped.IsFlipped());

    for (Bitmap *b : {&flipped}) {
      Bitmap upright = MakeBitmap(size, size, top_bottom(size));
      ASSERT_FALSE(upright.IsFlipped());
      for (Bitmap *picture : {b, &upright}) {
        MapOverlayBitmap overlay(std::move(*picture), q, "p");
        Surface s(kSize);
        overlay.Draw(s.GetCanvas(), View(d(7, 51), 11));
        const WindowProjection v = View(d(7, 51), 11);
        const PixelPoint top = v.GeoToScreen(d(7, 51.05));
        const PixelPoint bottom = v.GeoToScreen(d(7, 50.95));
        EXPECT_TRUE(s(top.x, top.y).Near(kTileRed, 20)) << size << " " << s(top.x, top.y);
        EXPECT_TRUE(s(bottom.x, bottom.y).Near(kTileBlue, 20))
          << size << " " << s(bottom.x, bottom.y);
      }
    }
  }
}

/* With the screen across the antimeridian a small picture on either
   side of it is drawn. */
TEST_F(OverlayDraw, AcrossTheAntimeridian)
{
  const auto d = GeoPoint::FromDegrees;
  auto solid = [](uint8_t r, uint8_t b) {
    return [r, b](unsigned, unsigned) { return std::array<uint8_t, 3>{r, 0, b}; };
  };
  MapOverlayBitmap east(MakeBitmap(64, 64, solid(220, 0)),
                        {d(179.5, 0.5), d(179.9, 0.5), d(179.5, -0.5),
                         d(179.9, -0.5)}, "east");
  MapOverlayBitmap west(MakeBitmap(64, 64, solid(0, 220)),
                        {d(-179.9, 0.5), d(-179.5, 0.5), d(-179.9, -0.5),
                         d(-179.5, -0.5)}, "west");

  const WindowProjection v = View(d(180, 0), 8);
  ASSERT_GT(v.GetScreenBounds().GetWest().Degrees(),
            v.GetScreenBounds().GetEast().Degrees());
  Surface s(kSize);
  east.Draw(s.GetCanvas(), v);
  west.Draw(s.GetCanvas(), v);
  const PixelPoint e = v.GeoToScreen(d(179.7, 0));
  const PixelPoint w = v.GeoToScreen(d(-179.7, 0));
  EXPECT_TRUE(s(e.x, e.y).Near(kTileRed, 20)) << s(e.x, e.y);
  EXPECT_TRUE(s(w.x, w.y).Near(kTileBlue, 20)) << s(w.x, w.y);
  EXPECT_TRUE(s(200, 150).Near(kWhite)) << s(200, 150);
}

/* A large picture whose cells reach far beyond the screen (a continent
   at zoom 12) is drawn through its clipped cells: the pixel under a
   place has that place's colour. */
TEST_F(OverlayDraw, HugeGriddedPicture)
{
  const auto d = GeoPoint::FromDegrees;
  MapOverlayBitmap overlay(MakeBitmap(1024, 64, [](unsigned x, unsigned) {
    return LeftRight(x, 1024);
  }), {d(-10, 60), d(30, 60), d(-10, 35), d(30, 35)}, "europe");

  /* the boundary between the halves runs along 10° E */
  for (double lon : {9.9, 10.1}) {
    const WindowProjection v = View(d(lon, 47), 12);
    Surface s(kSize);
    overlay.Draw(s.GetCanvas(), v);
    const RGB expected = lon < 10 ? kTileRed : kTileBlue;
    EXPECT_TRUE(s(200, 150).Near(expected, 20)) << lon << " " << s(200, 150);
    EXPECT_TRUE(s(5, 5).Near(expected, 20)) << lon << " " << s(5, 5);
  }

  /* off screen: nothing */
  Surface s(kSize);
  overlay.Draw(s.GetCanvas(), View(d(100, 0), 8));
  EXPECT_TRUE(s(200, 150).Near(kWhite));
}

/* Picture files: tile-named PNG and JPEG files lie on their tile,
   other names are refused after the picture loaded; the real GeoTIFF
   keeps its corners; a stub TIFF gives no picture. */
TEST_F(OverlayDraw, PictureFiles)
{
  const TestUtil::TempDir dir;
  const std::string png = EncodeRGB(8, 8, [](unsigned, unsigned) {
    return std::array<uint8_t, 3>{1, 2, 3};
  });
  struct Case {
    const char *name;
    const char *error;      /* null: loads */
    unsigned zoom, x, y;
  } const cases[] = {
    {"satellite-7-66-43.png", nullptr, 7, 66, 43},
    {"7-66-43.PNG", nullptr, 7, 66, 43},
    {"rain-3-4-2.jpg", nullptr, 3, 4, 2},
    {"7-66.png", "Unsupported geo image file", 0, 0, 0},
    {"0-0-0.png", "Unsupported geo image file", 0, 0, 0},
    {"3-8-1.png", "Unsupported geo image file", 0, 0, 0},
    {"3-a-1.png", "Unsupported geo image file", 0, 0, 0},
    {"radar.gif", "Unsupported geo image file", 0, 0, 0},
  };
  for (const auto &c : cases) {
    const std::string path = (dir.Get() / c.name).string();
    const bool jpeg = std::string_view(c.name).ends_with(".jpg");
    std::vector<uint8_t> rgb(8 * 8 * 3, 100);
    TestUtil::WriteFile(path, jpeg ? EncodeJPEG(8, 8, 3, rgb) : png);
    try {
      MapOverlayBitmap overlay{Path(path.c_str())};
      ASSERT_EQ(c.error, nullptr) << c.name;
      EXPECT_STREQ(overlay.GetLabel(), c.name);
      EXPECT_TRUE(overlay.GetBitmap().IsDefined()) << c.name;
      const GeoQuadrilateral expected = TileToGeoQuadrilateral(c.zoom, c.x, c.y);
      EXPECT_EQ(overlay.GetCorners().top_left, expected.top_left) << c.name;
      EXPECT_EQ(overlay.GetCorners().bottom_right, expected.bottom_right) << c.name;
    } catch (const std::runtime_error &e) {
      ASSERT_NE(c.error, nullptr) << c.name << ": " << e.what();
      EXPECT_STREQ(e.what(), c.error) << c.name;
    }
  }

  MapOverlayBitmap texas{Path(ZEPLOR_SHARED_DATA_DIR "/terrain/texas_3as_367x359.tif")};
  EXPECT_STREQ(texas.GetLabel(), "texas_3as_367x359.tif");
  EXPECT_TRUE(texas.GetBitmap().IsDefined());
  const GeoPoint middle = texas.GetCorners().top_left
    .Interpolate(texas.GetCorners().bottom_right, 0.5);
  EXPECT_TRUE(texas.IsInside(middle));
  EXPECT_TRUE(texas.IsInside(texas.GetCorners().top_left));
  EXPECT_FALSE(texas.IsInside(GeoPoint::FromDegrees(0, 0)));

  const std::string stub = (dir.Get() / "stub.tif").string();
  TestUtil::WriteFile(stub, "II*\0");
  MapOverlayBitmap empty{Path(stub.c_str())};
  EXPECT_FALSE(empty.GetBitmap().IsDefined());
  EXPECT_EQ(empty.GetCorners().top_left, GeoPoint(Angle::Zero(), Angle::Zero()));
  /* nothing to draw, and no failure */
  Surface s(kSize);
  empty.Draw(s.GetCanvas(), View(GeoPoint::FromDegrees(0, 0), 8));
  EXPECT_TRUE(s(200, 150).Near(kWhite));
}

namespace {

/* An MBTiles file of zoom 9 and 10 around 7° E 51° N: tile colours by
   column parity, red even, blue odd. */
class MbTilesDraw : public GLFixture800 {
protected:
  TestUtil::TempDir dir;
  std::string path = (dir.Get() / "t.mbtiles").string();
  const GeoPoint here = GeoPoint::FromDegrees(7, 51);

  void Write(unsigned min_zoom, unsigned max_zoom, int radius = 3,
             const std::string &odd = TestUtil::SolidPNG(0, 0, 220, 8)) {
    TestUtil::MbTilesWriter w(path);
    w.Begin();
    w.Meta("minzoom", std::to_string(min_zoom))
      .Meta("maxzoom", std::to_string(max_zoom));
    const std::string red = TestUtil::SolidPNG(220, 0, 0, 8);
    for (unsigned z = min_zoom; z <= max_zoom; ++z) {
      const MbTilesTileKey c = LonLatToTmsTile(here, z);
      for (int y = c.y - radius; y <= c.y + radius; ++y)
        for (int x = c.x - radius; x <= c.x + radius; ++x)
          w.Tile(int(z), x, y, x % 2 == 0 ? red : odd);
    }
    w.Commit();
  }
};

} // namespace

/* Tiles are drawn in their colours; panning within the zoom reuses the
   cache, a zoom change empties it. */
TEST_F(MbTilesDraw, DrawsAndCaches)
{
  Write(9, 10);
  MbTilesOverlay overlay(Path(path.c_str()), "isobars");
  EXPECT_STREQ(overlay.GetLabel(), "isobars");

  const WindowProjection v = View(here, 10, {800, 480});
  EXPECT_EQ(overlay.GetZoom(v), 10u);
  {
    Surface s({800, 480});
    overlay.Draw(s.GetCanvas(), v);
    const MbTilesTileKey k = LonLatToTmsTile(here, 10);
    const GeoQuadrilateral q = TmsTileToGeoQuadrilateral(k);
    const RGB mine = k.x % 2 == 0 ? kTileRed : kTileBlue;
    const RGB next = k.x % 2 == 0 ? kTileBlue : kTileRed;
    EXPECT_TRUE(s(400, 240).Near(mine, 20)) << s(400, 240);
    /* a tile to the east: the other colour */
    const PixelPoint east = v.GeoToScreen(
      GeoPoint(here.longitude + (q.top_right.longitude - q.top_left.longitude),
               here.latitude));
    ASSERT_LT(east.x, 800);
    EXPECT_TRUE(s(east.x, east.y).Near(next, 20)) << s(east.x, east.y);
  }
  const auto queries = overlay.GetQueryCount();
  EXPECT_GT(queries, 0u);
  EXPECT_EQ(overlay.GetCachedTileCount(), queries);

  /* a few pixels of panning: the same tiles, no new reads */
  {
    Surface s(kSize);
    overlay.Draw(s.GetCanvas(), View(GeoPoint::FromDegrees(7.001, 51), 10));
  }
  EXPECT_EQ(overlay.GetQueryCount(), queries);

  /* zoom 9 of the map: the cache holds zoom 9 only */
  {
    Surface s(kSize);
    overlay.Draw(s.GetCanvas(), View(here, 9.2));
  }
  EXPECT_EQ(overlay.GetCurrentZoom(), 9u);
  EXPECT_GT(overlay.GetQueryCount(), queries);
  EXPECT_EQ(overlay.GetCachedTileCount(), overlay.GetQueryCount() - queries);

  /* beyond the file's range the zoom is clamped */
  EXPECT_EQ(overlay.GetZoom(View(here, 3)), 9u);
  EXPECT_EQ(overlay.GetZoom(View(here, 14.4)), 10u);
}

/* The map at zoom 5 over a file starting at zoom 12 would need
   thousands of tiles read and decoded on the UI thread: nothing is read
   and nothing drawn; at zoom 12 at most 256 tiles are read. */
TEST_F(MbTilesDraw, TilesPerFrameBounded)
{
  Write(12, 14, 1);
  MbTilesOverlay overlay(Path(path.c_str()), "fine");
  {
    Surface s(kSize);
    overlay.Draw(s.GetCanvas(), View(here, 5));
    EXPECT_EQ(s.Row(150, kWhite), std::string(kSize.width, '#'));
  }
  EXPECT_EQ(overlay.GetQueryCount(), 0u);

  /* a full 800 × 480 screen at zoom 12 needs 4 × 3 tiles or a few more */
  {
    Surface s({800, 480});
    overlay.Draw(s.GetCanvas(), View(here, 12, {800, 480}));
    EXPECT_TRUE(s(400, 240).Near(kTileRed, 20) || s(400, 240).Near(kTileBlue, 20));
  }
  EXPECT_GT(overlay.GetQueryCount(), 0u);
  EXPECT_LE(overlay.GetQueryCount(), MbTilesOverlay::kMaxTilesPerFrame);
}

/* A tile holding no PNG is drawn as nothing and logged once per zoom
   change, not on every frame. */
TEST_F(MbTilesDraw, BrokenTileLoggedOncePerZoom)
{
  Write(9, 10, 3, "\xff\xd8\xff not a png");
  MbTilesOverlay overlay(Path(path.c_str()), "broken");
  const MbTilesTileKey k = LonLatToTmsTile(here, 10);
  /* the odd columns are broken: look at one */
  const GeoPoint odd = k.x % 2 == 1 ? here : GeoPoint::FromDegrees(7.36, 51);
  ASSERT_EQ(LonLatToTmsTile(odd, 10).x % 2, 1);

  const TestUtil::LogWatch log;
  for (int i = 0; i < 3; ++i) {
    Surface s(kSize);
    overlay.Draw(s.GetCanvas(), View(odd, 10));
    EXPECT_TRUE(s(200, 150).Near(kWhite)) << s(200, 150);
  }
  const std::string line = "Failed to decode MBTiles tile image: z=10 x=" +
    std::to_string(LonLatToTmsTile(odd, 10).x) + " y=" +
    std::to_string(LonLatToTmsTile(odd, 10).y);
  EXPECT_EQ(log.Count(line), 1u);

  for (double z : {9.0, 10.0}) {
    Surface s(kSize);
    overlay.Draw(s.GetCanvas(), View(odd, z));
  }
  EXPECT_EQ(log.Count(line), 2u);
}

/* Panning over many tiles keeps at most kMaxCachedTiles pictures; the
   tiles drawn last stay, the oldest are read again. */
TEST_F(MbTilesDraw, CacheBounded)
{
  Write(10, 10, 14);
  MbTilesOverlay overlay(Path(path.c_str()), "wide");

  const MbTilesTileKey c = LonLatToTmsTile(here, 10);
  const GeoQuadrilateral centre = TmsTileToGeoQuadrilateral(c);
  const Angle tile_width = centre.top_right.longitude - centre.top_left.longitude;
  const Angle tile_height = centre.top_left.latitude - centre.bottom_left.latitude;
  auto at = [&](int dx, int dy) {
    return GeoPoint(here.longitude + tile_width * dx,
                    here.latitude + tile_height * dy);
  };

  for (int dy = -12; dy <= 12; dy += 3)
    for (int dx = -12; dx <= 12; dx += 3) {
      Surface s({800, 480});
      overlay.Draw(s.GetCanvas(), View(at(dx, dy), 10, {800, 480}));
      EXPECT_LE(overlay.GetLoadedTileCount(), MbTilesOverlay::kMaxCachedTiles);
    }
  EXPECT_GT(overlay.GetQueryCount(), MbTilesOverlay::kMaxCachedTiles);
  EXPECT_EQ(overlay.GetLoadedTileCount(), MbTilesOverlay::kMaxCachedTiles);

  auto queries = overlay.GetQueryCount();
  {
    Surface s({800, 480});
    overlay.Draw(s.GetCanvas(), View(at(12, 12), 10, {800, 480}));
  }
  EXPECT_EQ(overlay.GetQueryCount(), queries);
  {
    Surface s({800, 480});
    overlay.Draw(s.GetCanvas(), View(at(-12, -12), 10, {800, 480}));
    EXPECT_TRUE(s(400, 240).Near(kTileRed, 20) || s(400, 240).Near(kTileBlue, 20));
  }
  EXPECT_GT(overlay.GetQueryCount(), queries);
}
