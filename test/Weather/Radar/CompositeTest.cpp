#include "TiffBuilder.hpp"
#include "support/TempDir.hpp"
#include "Weather/Radar/Composite.hpp"
#include "Foundation/Geo/GeoBounds.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TiffBuilder;
using namespace std::chrono;

namespace {

std::string
ParseError(const std::string &file)
{
  try {
    OPERA::ParseCompositeHeader(std::as_bytes(std::span{file}));
  } catch (const std::runtime_error &e) {
    return e.what();
  }
  return {};
}

OPERA::CompositeHeader
Parse(const std::string &file)
{
  return OPERA::ParseCompositeHeader(std::as_bytes(std::span{file}));
}

GeoBounds
Box(double west, double north, double east, double south)
{
  return GeoBounds{GeoPoint{Angle::Degrees(west), Angle::Degrees(north)},
                   GeoPoint{Angle::Degrees(east), Angle::Degrees(south)}};
}

system_clock::time_point
Utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0)
{
  return sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s};
}

} // namespace

TEST(RadarCompositeTime, RoundsBackToTheLastPublishedComposite)
{
  struct Case { system_clock::time_point now, expected; };
  const Case cases[] = {
    {Utc(2026, 6, 1, 12, 3), Utc(2026, 6, 1, 11, 55)},
    {Utc(2026, 6, 1, 12, 7, 0), Utc(2026, 6, 1, 12, 0)},
    {Utc(2026, 6, 1, 12, 6, 59), Utc(2026, 6, 1, 11, 55)},
    /* across midnight and the year */
    {Utc(2027, 1, 1, 0, 2), Utc(2026, 12, 31, 23, 55)},
  };
  for (const auto &c : cases) {
    const auto t = OPERA::GetCompositeTime(c.now);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, c.expected);
  }

  EXPECT_EQ(OPERA::GetCompositeURL("http://store/openradar-24h",
                                   Utc(2026, 6, 1, 12, 3)),
            "http://store/openradar-24h/2026/06/01/OPERA/COMP/"
            "OPERA@20260601T1155@0@DBZH.tiff");
  EXPECT_EQ(OPERA::GetCompositeURL("http://store/openradar-24h",
                                   Utc(2027, 1, 1, 0, 2)),
            "http://store/openradar-24h/2026/12/31/OPERA/COMP/"
            "OPERA@20261231T2355@0@DBZH.tiff");

  /* a clock that was never set */
  EXPECT_FALSE(OPERA::GetCompositeTime(system_clock::time_point{}));
  EXPECT_EQ(OPERA::GetCompositeURL("http://store", system_clock::time_point{}), "");
}

TEST(RadarCompositeHeader, ReadsBothByteOrdersAndEveryStorageForm)
{
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "MM" : "II");
    const Writer w{big};

    /* level 0 with SHORT tile arrays and its own georeference, level 1
       without a scale, a directory without a width between them */
    std::vector<Tag> level0{
      w.Short(256, {1000}), w.Short(257, {600}), w.Short(259, {8}),
      w.Short(277, {2}), w.Short(322, {512}), w.Short(323, {512}),
      w.Short(324, {100, 200, 300, 400}), w.Short(325, {10, 0, 30, 40}),
      w.Doubles(33550, {250.5, 250.5, 0}),
      w.Doubles(33922, {0, 0, 0, -1000.25, 2000.75, 0}),
      w.Short(1234, {7}),
    };
    std::vector<Tag> mask{w.Short(254, {4})};
    std::vector<Tag> level1{
      w.Long(256, {250}), w.Long(257, {150}), w.Short(259, {8}),
      w.Long(322, {256}), w.Long(323, {256}),
      w.Long(324, {70000}), w.Long(325, {123456}),
    };

    const auto h = Parse(w.Build({level0, mask, level1}));
    EXPECT_EQ(h.big_endian, big);
    ASSERT_EQ(h.levels.size(), 2u);

    const auto &a = h.levels[0];
    EXPECT_EQ(a.width, 1000u);
    EXPECT_EQ(a.height, 600u);
    EXPECT_EQ(a.samples_per_pixel, 2u);
    EXPECT_EQ(a.tile_width, 512u);
    EXPECT_EQ(a.tile_length, 512u);
    EXPECT_EQ(a.tile_offsets, (std::vector<std::uint32_t>{100, 200, 300, 400}));
    EXPECT_EQ(a.tile_byte_counts, (std::vector<std::uint32_t>{10, 0, 30, 40}));
    EXPECT_DOUBLE_EQ(a.scale, 250.5);
    EXPECT_DOUBLE_EQ(a.origin_x, -1000.25);
    EXPECT_DOUBLE_EQ(a.origin_y, 2000.75);
    EXPECT_TRUE(a.IsValid());

    const auto &b = h.levels[1];
    EXPECT_EQ(b.samples_per_pixel, 1u);
    EXPECT_EQ(b.tile_offsets, (std::vector<std::uint32_t>{70000}));
    EXPECT_EQ(b.tile_byte_counts, (std::vector<std::uint32_t>{123456}));
    /* scale from the width ratio, origin of the first level */
    EXPECT_DOUBLE_EQ(b.scale, 1000 * 250.5 / 250);
    EXPECT_DOUBLE_EQ(b.origin_x, -1000.25);
    EXPECT_DOUBLE_EQ(b.origin_y, 2000.75);
  }
}

TEST(RadarCompositeHeader, RefusesDamagedAndForeignFiles)
{
  const Writer w{false};
  const auto level = [&](std::vector<Tag> extra = {}) {
    auto tags = LevelTags(w, 64, 64, 32, {16384, 16400, 16500, 16600},
                          {16, 100, 100, 100}, 1000, 0, 0);
    tags.insert(tags.end(), extra.begin(), extra.end());
    return tags;
  };
  const std::string good = w.Build({level()});
  ASSERT_EQ(ParseError(good), "");

  std::vector<std::uint32_t> too_many(65537, 1);
  auto no_scale = LevelTags(w, 64, 64, 32, {1}, {1}, 0, 0, 0);
  auto lzw = level();
  lzw[2] = w.Short(259, {5});

  /* a directory whose entries run past the buffer */
  std::string cut_directory = good.substr(0, 8 + 2 + 12 * 3);
  /* an array whose values lie past the buffer */
  const std::string arrays_last =
    w.Build({LevelTags(w, 64, 64, 32, {1, 2, 3}, {4, 5, 6}, 0, 0, 0)});
  const std::string cut_array = arrays_last.substr(0, arrays_last.size() - 4);
  /* a tie point whose doubles lie past the buffer */
  const std::string cut_doubles = good.substr(0, good.size() - 24);
  /* a directory offset past the buffer */
  std::string far_directory = good;
  far_directory[4] = '\xff';
  far_directory[5] = '\x7f';

  struct Case { const char *name; std::string file; const char *error; };
  const Case cases[] = {
    {"seven bytes", good.substr(0, 7), "Truncated radar image"},
    {"no TIFF", "GIF89a-and-more", "Not a TIFF radar image"},
    {"BigTIFF", w.Build({level()}, {}, 0, 43), "Unsupported radar image format"},
    {"cut directory", cut_directory, "Truncated radar image"},
    {"cut array", cut_array, "Truncated radar image"},
    {"cut doubles", cut_doubles, "Truncated radar image"},
    {"far directory", far_directory, "Truncated radar image"},
    {"too many tiles", w.Build({{w.Long(256, {64}), w.Short(259, {8}),
                                 w.Longs(324, too_many)}}),
     "Unusable radar image"},
    {"LZW", w.Build({lzw}), "Unsupported radar image compression"},
    {"no level", w.Build({{w.Short(254, {1})}}), "Empty radar image"},
    {"no directory", w.Build({}), "Empty radar image"},
    {"no scale", w.Build({no_scale}), "Radar image without a georeference"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseError(c.file), c.error);
  }
}

TEST(RadarCompositeHeader, StopsAfterThirtyTwoDirectories)
{
  /* a directory that names itself as the next one must not loop */
  const Writer w{false};
  const auto tags = LevelTags(w, 64, 64, 32, {1}, {1}, 1000, 0, 0);
  std::string file = w.Build({tags});
  const std::size_t n = tags.size();
  const std::size_t next_at = 8 + 2 + 12 * n;
  file[next_at] = 8;
  const auto h = Parse(file);
  EXPECT_EQ(h.levels.size(), OPERA::RadarComposite::MAX_LEVELS);
}

TEST(RadarClassification, FifteenLevelsFromTheThresholds)
{
  struct Case { float dbz; int level; };
  const Case cases[] = {
    {std::numeric_limits<float>::quiet_NaN(), -1},
    {-32.f, -1},
    {18.76f, -1},
    {18.77f, 0},
    {21.15f, 0},
    {21.16f, 1},
    {30.43f, 4},
    {47.80f, 7},
    {53.73f, 10},
    {62.96f, 13},
    {66.13f, 13},
    {66.14f, 14},
    {95.f, 14},
    {std::numeric_limits<float>::infinity(), 14},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.dbz);
    EXPECT_EQ(OPERA::ClassifyReflectivity(c.dbz), c.level);
  }

  EXPECT_EQ(OPERA::LevelColour(0), 0x33FFFFu);
  EXPECT_EQ(OPERA::LevelColour(7), 0xFFC401u);
  EXPECT_EQ(OPERA::LevelColour(14), 0x0000FEu);
  EXPECT_EQ(OPERA::LevelColour(20), 0x0000FEu);
}

TEST(RadarProjection, MatchesAnIndependentReference)
{
  /* from PROJ: +proj=laea +lat_0=55 +lon_0=10 +x_0=1950000
     +y_0=-2100000 +R=6378140 */
  struct Case { double lat, lon, x, y; };
  const Case cases[] = {
    {55.0, 10.0, 1950000.000, -2100000.000},
    {52.5, 13.4, 2180362.975, -2372719.016},
    {40.4, -3.7, 786549.870, -3611527.481},
    {64.1, -21.9, 458862.258, -729186.367},
    {47.3, 8.5, 1836514.399, -2955327.321},
    {35.0, 30.0, 3777907.842, -4067442.983},
    {70.0, 25.0, 2520443.970, -370614.787},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lat);
    const auto p = OPERA::Project(c.lat, c.lon);
    EXPECT_NEAR(p.x, c.x, 0.01);
    EXPECT_NEAR(p.y, c.y, 0.01);
  }

  /* the antipode of the centre */
  const auto a = OPERA::Project(-55, -170);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 0);
}

namespace {

/**
 * A 64 x 64 level of 32-px tiles at 1 km, centred on 52.5 N 13.4 E:
 * the north-west tile holds level 3, the south-east tile level 14, the
 * south-west tile no echo; the north-east tile is not held.
 */
struct RadarRender : ::testing::Test {
  OPERA::RadarComposite composite;
  TestUtil::TempDir dir{"radar-render"};

  void SetUp() override {
    const auto centre = OPERA::Project(52.5, 13.4);
    OPERA::CompositeLevel level;
    level.width = level.height = 64;
    level.tile_width = level.tile_length = 32;
    level.scale = 1000;
    level.origin_x = centre.x - 32000;
    level.origin_y = centre.y + 32000;
    level.tile_offsets = {1, 1, 1, 1};
    level.tile_byte_counts = {1, 1, 1, 1};
    composite.levels = {level};
    composite.url = "x";

    const Writer w{false};
    const auto add = [&](unsigned tile, float dbz) {
      const std::string data = DeflatedTile(w, 32 * 32, dbz);
      composite.AddTile(0, tile, std::as_bytes(std::span{data}));
    };
    add(0, 27.f);
    add(2, std::numeric_limits<float>::quiet_NaN());
    add(3, 70.f);
  }

  GeoBounds box = Box(13.1, 52.7, 13.7, 52.3);
};

struct Decoded {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  std::uint32_t Pixel(unsigned x, unsigned y) const {
    const auto *p = &rgba[(std::size_t(y) * width + x) * 4];
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
      std::uint32_t(p[2]) << 8 | p[3];
  }
};

/** Reads a PNG file with libpng, which checks every CRC. */
Decoded
ReadPNG(const std::filesystem::path &path)
{
  std::ifstream in{path, std::ios::binary};
  const std::string data{std::istreambuf_iterator<char>{in}, {}};

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    throw std::runtime_error(image.message);
  image.format = PNG_FORMAT_RGBA;
  Decoded d;
  d.width = image.width;
  d.height = image.height;
  d.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr))
    throw std::runtime_error(image.message);
  return d;
}

} // namespace

TEST_F(RadarRender, DrawsTheHeldTilesInTheirColours)
{
  const auto path = dir.Get() / "r.png";
  ASSERT_TRUE(composite.Render(0, box, 40, 30, Path{path.c_str()}));

  /* the raw file: signature, then IHDR with RGBA at 8 bits */
  std::ifstream in{path, std::ios::binary};
  const std::string raw{std::istreambuf_iterator<char>{in}, {}};
  ASSERT_GT(raw.size(), 33u);
  EXPECT_EQ(raw.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(raw.substr(12, 4), "IHDR");
  EXPECT_EQ(raw.substr(24, 5), std::string("\x08\x06\x00\x00\x00", 5));
  EXPECT_EQ(raw.substr(raw.size() - 12, 8), std::string("\0\0\0\0IEND", 8));
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

  const auto png = ReadPNG(path);
  ASSERT_EQ(png.width, 40u);
  ASSERT_EQ(png.height, 30u);

  struct Case { unsigned x, y; std::uint32_t rgba; };
  const Case cases[] = {
    {3, 3, 0x4DB31BFF},     /* north-west: level 3 */
    {36, 26, 0x0000FEFF},   /* south-east: level 14 */
    {3, 26, 0x00000000},    /* south-west: no echo */
    {36, 3, 0x00000000},    /* north-east: not held */
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(png.Pixel(c.x, c.y), c.rgba);
  }
}

TEST_F(RadarRender, WritesNothingWithoutHeldTilesAndRefusesBadRequests)
{
  const auto path = dir.Get() / "none.png";

  /* only the north-east tile, which is not held */
  EXPECT_FALSE(composite.Render(0, Box(13.5, 52.7, 13.7, 52.55), 8, 8,
                                Path{path.c_str()}));
  EXPECT_FALSE(std::filesystem::exists(path));

  /* held tiles without echo: written, but false */
  EXPECT_FALSE(composite.Render(0, Box(13.15, 52.45, 13.3, 52.35), 8, 8,
                                Path{path.c_str()}));
  EXPECT_TRUE(std::filesystem::exists(path));

  struct Case { const char *name; unsigned level, width, height; GeoBounds box; };
  const Case cases[] = {
    {"no width", 0, 0, 10, box},
    {"no height", 0, 10, 0, box},
    {"no such level", 1, 10, 10, box},
    {"no box", 0, 10, 10, GeoBounds::Invalid()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    try {
      composite.Render(c.level, c.box, c.width, c.height, Path{path.c_str()});
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Unusable radar image");
    }
  }
}

TEST_F(RadarRender, LevelChoiceAndCoveringTiles)
{
  /* the whole raster, then one quadrant, then outside */
  EXPECT_EQ(composite.CoveringTiles(0, box), (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(composite.CoveringTiles(0, Box(13.5, 52.7, 13.7, 52.55)),
            (std::vector<unsigned>{1}));
  EXPECT_TRUE(composite.CoveringTiles(0, Box(-5, 40, -4, 39)).empty());

  /* a tile of no bytes is never needed */
  composite.levels[0].tile_byte_counts[1] = 0;
  EXPECT_EQ(composite.CoveringTiles(0, box), (std::vector<unsigned>{0, 2, 3}));

  /* an overview at 4 km is taken only when a pixel covers 2 km or more */
  auto overview = composite.levels[0];
  overview.width = overview.height = 16;
  overview.scale = 4000;
  overview.tile_offsets = overview.tile_byte_counts = {1};
  composite.levels.push_back(overview);
  EXPECT_EQ(composite.ChooseLevel(box, 400), 0u);
  EXPECT_EQ(composite.ChooseLevel(box, 10), 1u);
  EXPECT_EQ(composite.ChooseLevel(box, 0), 0u);
}

TEST(RadarTile, DecodesBigEndianSamplesAndRefusesDamage)
{
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    const Writer w{big};
    OPERA::RadarComposite composite;
    OPERA::CompositeLevel level;
    level.width = level.height = level.tile_width = level.tile_length = 4;
    level.samples_per_pixel = 2;
    level.scale = 1;
    level.tile_offsets = level.tile_byte_counts = {1};
    composite.levels = {level};
    composite.big_endian = big;

    /* the first of two samples counts */
    std::string raw;
    for (unsigned i = 0; i < 16; ++i) {
      w.PutFloat(raw, i == 5 ? 40.f : 10.f);
      w.PutFloat(raw, 99.f);
    }
    uLongf size = compressBound(raw.size());
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef *>(deflated.data()), &size,
              reinterpret_cast<const Bytef *>(raw.data()), raw.size(), 6);
    deflated.resize(size);
    composite.AddTile(0, 0, std::as_bytes(std::span{deflated}));
    ASSERT_EQ(composite.source_tiles.size(), 1u);
    const auto &classes = composite.source_tiles[0].classes;
    ASSERT_EQ(classes.size(), 16u);
    EXPECT_EQ(classes[5], 6);
    EXPECT_EQ(classes[4], -1);

    /* a stream that is cut, or one of too few samples */
    const std::string short_tile = DeflatedTile(w, 16, 40.f);
    for (const std::string &bad : {deflated.substr(0, deflated.size() / 2),
                                   std::string("not deflate"), short_tile}) {
      try {
        composite.AddTile(0, 1, std::as_bytes(std::span{bad}));
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Damaged radar image");
      }
    }
    EXPECT_EQ(composite.source_tiles.size(), 1u);
  }
}

TEST(RadarTile, SizeAndByteCountAreCheckedBeforeTheFetch)
{
  struct Case {
    const char *name;
    std::uint32_t tile_width, tile_length, samples, byte_count;
    bool usable;
  };
  const std::uint32_t bound = std::uint32_t(compressBound(4194304 * 4));
  const Case cases[] = {
    {"largest tile", 2048, 2048, 1, bound, true},
    {"one row more", 2048, 2049, 1, 100, false},
    {"two samples", 2048, 2048, 2, 100, false},
    {"no samples", 16, 16, 0, 100, false},
    {"product overflows", 65536, 65536, 0xffffffff, 100, false},
    {"count above the Deflate bound", 16, 16, 1, bound + 1, false},
    {"4 GiB", 16, 16, 1, 0xffffffff, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    OPERA::RadarComposite composite;
    OPERA::CompositeLevel level;
    level.width = level.height = 4096;
    level.tile_width = c.tile_width;
    level.tile_length = c.tile_length;
    level.samples_per_pixel = c.samples;
    level.scale = 1;
    level.tile_offsets = {1};
    level.tile_byte_counts = {c.byte_count};
    composite.levels = {level};

    std::string error;
    try {
      OPERA::CheckTileRequest(composite, 0, 0);
    } catch (const std::runtime_error &e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.usable ? "" : "Unusable radar image");

    if (!c.usable && c.byte_count < bound) {
      /* a tile handed over directly is refused as well */
      const std::string data = "x";
      EXPECT_THROW(composite.AddTile(0, 0, std::as_bytes(std::span{data})),
                   std::runtime_error);
    }
  }
}
