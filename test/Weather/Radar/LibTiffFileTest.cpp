#include "NetClient/NetTestUtil.hpp"
#include "support/TempDir.hpp"
#include "Weather/Radar/Composite.hpp"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace NetTest;
using Response = FakeHttpServer::Response;

namespace {

constexpr unsigned SIZE = 80, TILE = 16, ACROSS = SIZE / TILE;

/** The dBZ written at a pixel of the full-resolution level. */
float
Sample(unsigned x, unsigned y) noexcept
{
  if (x < 8)
    return std::numeric_limits<float>::quiet_NaN();
  return 15.f + float((x / TILE + y / TILE * ACROSS) % 16) * 3.f;
}

void
WriteLevel(TIFF *tif, unsigned size, bool overview, double scale)
{
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, overview ? FILETYPE_REDUCEDIMAGE : 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, size);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, size);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, TILE);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, TILE);
  if (!overview) {
    const double pixel_scale[3] = {scale, scale, 0};
    TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, pixel_scale);
    const double tie[6] = {0, 0, 0, 1950000 - 40000, -2100000 + 40000, 0};
    TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tie);
  }

  std::vector<float> tile(TILE * TILE);
  for (unsigned ty = 0; ty < size; ty += TILE)
    for (unsigned tx = 0; tx < size; tx += TILE) {
      for (unsigned y = 0; y < TILE; ++y)
        for (unsigned x = 0; x < TILE; ++x)
          tile[y * TILE + x] = overview ? 45.f : Sample(tx + x, ty + y);
      if (TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) < 0)
        throw std::runtime_error("TIFFWriteTile failed");
    }
  TIFFWriteDirectory(tif);
}

/** A composite written by libtiff and libgeotiff, as the bytes of the
    file: 5 x 5 tiles at 1 km around the projection's centre, then an
    overview without a georeference. */
std::string
MakeLibTiffFile(const std::filesystem::path &path, bool big_endian)
{
  TIFF *tif = XTIFFOpen(path.c_str(), big_endian ? "wb" : "wl");
  if (tif == nullptr)
    throw std::runtime_error("XTIFFOpen failed");
  WriteLevel(tif, SIZE, false, 1000);
  WriteLevel(tif, SIZE / 2, true, 0);
  XTIFFClose(tif);

  std::ifstream in{path, std::ios::binary};
  return {std::istreambuf_iterator<char>{in}, {}};
}

struct LibTiffComposite : LoopFixture {
  FakeHttpServer server;
  TestUtil::TempDir dir{"radar-libtiff"};
  OPERA::RadarComposite composite;
};

} // namespace

TEST_F(LibTiffComposite, ReadsWhatLibTiffWrites)
{
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    const std::string bytes = MakeLibTiffFile(dir.Get() / "c.tiff", big);
    ASSERT_LT(bytes.size(), OPERA::HEADER_SIZE);
    const std::string path = big ? "/mm.tiff" : "/ii.tiff";
    server.Route(path, Response::Ranges(bytes));
    const std::size_t before = server.CountRequests();

    ASSERT_TRUE(RunTask(OPERA::CoLoadHeader(curl, composite, server.Url(path))));
    ASSERT_TRUE(RunTask(OPERA::CoLoadHeader(curl, composite, server.Url(path))));
    EXPECT_EQ(composite.big_endian, big);
    ASSERT_EQ(composite.levels.size(), 2u);
    const auto &level = composite.levels[0];
    EXPECT_EQ(level.width, SIZE);
    EXPECT_EQ(level.tile_width, TILE);
    EXPECT_EQ(level.tile_offsets.size(), ACROSS * ACROSS);
    EXPECT_DOUBLE_EQ(level.scale, 1000);
    EXPECT_DOUBLE_EQ(level.origin_x, 1950000 - 40000);
    EXPECT_DOUBLE_EQ(composite.levels[1].scale, 2000);

    /* all 25 tiles: each fetched once, the first beyond 16 evicted */
    for (unsigned i = 0; i < ACROSS * ACROSS; ++i)
      ASSERT_TRUE(RunTask(OPERA::CoLoadTile(curl, composite, 0, i)));
    ASSERT_TRUE(RunTask(OPERA::CoLoadTile(curl, composite, 0, 24)));
    EXPECT_EQ(server.CountRequests() - before, 1 + ACROSS * ACROSS);
    EXPECT_EQ(composite.source_tiles.size(), 16u);
    EXPECT_EQ(composite.FindTile(0, 8), nullptr);
    ASSERT_NE(composite.FindTile(0, 9), nullptr);

    /* the samples as written: tile 10 is column 0 (NaN up to x 8) */
    const auto *t10 = composite.FindTile(0, 10);
    ASSERT_NE(t10, nullptr);
    EXPECT_EQ(t10->classes[0], -1);
    EXPECT_EQ(t10->classes[8], OPERA::ClassifyReflectivity(Sample(8, 32)));
    const auto *t24 = composite.FindTile(0, 24);
    ASSERT_NE(t24, nullptr);
    EXPECT_EQ(t24->classes[0], OPERA::ClassifyReflectivity(Sample(64, 64)));

    ASSERT_TRUE(RunTask(OPERA::CoLoadTile(curl, composite, 1, 0)));
    EXPECT_EQ(composite.FindTile(1, 0)->classes[5],
              OPERA::ClassifyReflectivity(45.f));
  }
}
