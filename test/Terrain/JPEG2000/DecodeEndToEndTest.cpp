#include "DecodeTestUtil.hpp"
#include "Terrain/LoadJPEG2000.hpp"
#include "Terrain/RasterHeightMap.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <cinttypes>
#include <shared_mutex>

using namespace j2k_test;
namespace fs = std::filesystem;

namespace {

struct Raster {
  unsigned width, height;
  std::vector<int16_t> samples;
};

/** Compresses @p raster (signed 16 bits) with OpenJPEG's encoder. */
Bytes
Compress(const fs::path &dir, const Raster &raster, const std::string &options)
{
  const auto raw = dir / "dem.rawl";
  const auto out = dir / "dem.j2k";
  fs::remove(out);
  WriteRaw16(raw, raster.samples);
  const std::string command = "opj_compress -i " + raw.string() + " -F " +
    std::to_string(raster.width) + "," + std::to_string(raster.height) +
    ",1,16,s " + options + " -o " + out.string();
  EXPECT_TRUE(RunTool(command)) << command;
  return ReadFile(out.string());
}

/** the number of samples that differ, and the largest difference */
std::pair<std::size_t, int64_t>
Compare(const Image &image, const Raster &raster)
{
  if (image.width != raster.width || image.height != raster.height)
    return {SIZE_MAX, INT64_MAX};
  std::size_t n = 0;
  int64_t d = 0;
  for (std::size_t i = 0; i < raster.samples.size(); ++i) {
    const int64_t e = std::abs(int64_t(image.samples[i]) - raster.samples[i]);
    n += e != 0;
    d = std::max(d, e);
  }
  return {n, d};
}

/** A tiled, uncompressed 16-bit TIFF (the source of a real elevation tile). */
Raster
ReadTiledTiff16(const std::string &path)
{
  const Bytes d = ReadFile(path);
  const auto u16 = [&](std::size_t o) { return unsigned(d[o] | d[o + 1] << 8); };
  const auto u32 = [&](std::size_t o) {
    return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 |
      uint32_t(d[o + 3]) << 24;
  };

  Raster r{0, 0, {}};
  unsigned tw = 0, th = 0;
  uint32_t offsets = 0, count = 0;
  const uint32_t ifd = u32(4);
  for (unsigned i = 0, n = u16(ifd); i < n; ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    const unsigned tag = u16(e), type = u16(e + 2);
    const uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
    switch (tag) {
    case 256: r.width = value; break;
    case 257: r.height = value; break;
    case 322: tw = value; break;
    case 323: th = value; break;
    case 324: offsets = value; count = u32(e + 4); break;
    }
  }

  r.samples.resize(std::size_t(r.width) * r.height);
  const unsigned across = (r.width + tw - 1) / tw;
  for (uint32_t t = 0; t < count; ++t) {
    const uint32_t base = u32(offsets + 4 * t);
    const unsigned tx = t % across * tw, ty = t / across * th;
    for (unsigned y = 0; y < th; ++y)
      for (unsigned x = 0; x < tw; ++x)
        if (tx + x < r.width && ty + y < r.height)
          r.samples[std::size_t(ty + y) * r.width + tx + x] =
            int16_t(u16(base + 2 * (std::size_t(y) * tw + x)));
  }
  return r;
}

} // namespace

/* The core case: a DEM of 1024 × 1024 signed 16-bit heights in tiles of
   256 × 256, compressed losslessly, decodes sample for sample, one
   delivery per tile. */
TEST(J2kDecodeEndToEnd, LosslessDem)
{
  const auto dir = ScratchDir("dem");
  const Raster dem{1024, 1024, MakeDem(1024, 1024)};
  const auto d = DecodeImages(Compress(dir, dem, "-t 256,256"));
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.num_pieces, 16u);
  ASSERT_EQ(d.images.size(), 1u);
  EXPECT_EQ(Compare(d.images[0], dem), std::make_pair(std::size_t(0), int64_t(0)));
}

/* Lossless with each code-block style, each progression order, layers,
   precincts, tile-parts, offsets, no decomposition at all, a region of
   interest, and tiles one sample wide or high. */
TEST(J2kDecodeEndToEnd, LosslessVariants)
{
  struct Case {
    unsigned width, height;
    const char *options;
  };
  const Case cases[] = {
    {300, 260, "-t 256,256 -M 1"},
    {300, 260, "-t 256,256 -M 2"},
    {300, 260, "-t 256,256 -M 4"},
    {300, 260, "-t 256,256 -M 8"},
    {300, 260, "-t 256,256 -M 16"},
    {300, 260, "-t 256,256 -M 32"},
    {300, 260, "-t 256,256 -M 63 -b 16,16 -n 4"},
    {300, 260, "-t 256,256 -p LRCP -r 20,5,1 -c [64,64],[32,32]"},
    {300, 260, "-t 256,256 -p RLCP -r 20,5,1 -c [64,64],[32,32]"},
    {300, 260, "-t 256,256 -p RPCL -r 20,5,1 -c [64,64],[32,32]"},
    {300, 260, "-t 256,256 -p PCRL -r 20,5,1 -c [64,64],[32,32]"},
    {300, 260, "-t 256,256 -p CPRL -r 20,5,1 -c [64,64],[32,32] -SOP -EPH"},
    {300, 260, "-t 128,96 -TP R -d 3,5 -T 1,2"},
    {300, 260, "-n 1"},
    /* a region of interest (RGN): the maximum shift method */
    {300, 260, "-ROI c=0,U=4"},
    {300, 260, "-ROI c=0,U=4 -I"},
    /* the last tiles one sample wide or high (OpenJPEG itself does not
       give back its input for such tiles at an odd origin; the unit
       tests check those) */
    {257, 70, "-t 256,64"},
    {70, 257, "-t 64,256"},
    {257, 70, "-t 256,64 -I"},
    {1, 300, "-n 1"},
    {64, 64, "-n 3 -b 4,64 -M 8"},
  };

  const auto dir = ScratchDir("variants");
  unsigned seed = 2;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Raster dem{c.width, c.height, MakeDem(c.width, c.height, seed++)};
    const auto d = DecodeImages(Compress(dir, dem, c.options));
    EXPECT_EQ(d.result, 0);
    ASSERT_EQ(d.images.size(), 1u);
    if (std::string_view(c.options).find("-I") == std::string_view::npos) {
      EXPECT_EQ(Compare(d.images[0], dem), std::make_pair(std::size_t(0), int64_t(0)));
    } else {
      EXPECT_LE(Compare(d.images[0], dem).second, 3);
    }
  }
}

/* The irreversible 9/7 path: close to the source, not equal to it. */
TEST(J2kDecodeEndToEnd, Irreversible)
{
  const auto dir = ScratchDir("irreversible");
  const Raster dem{512, 384, MakeDem(512, 384, 7)};
  for (const char *options : {"-I -t 256,256", "-I -n 1", "-I -n 6 -d 1,3"}) {
    SCOPED_TRACE(options);
    const auto d = DecodeImages(Compress(dir, dem, options));
    EXPECT_EQ(d.result, 0);
    ASSERT_EQ(d.images.size(), 1u);
    const auto [n, max] = Compare(d.images[0], dem);
    EXPECT_LE(max, 3);
    int64_t sum = 0;
    for (std::size_t i = 0; i < dem.samples.size(); ++i)
      sum += std::abs(int64_t(d.images[0].samples[i]) - dem.samples[i]);
    EXPECT_LT(double(sum) / dem.samples.size(), 0.5);
  }
}

/* Lossy terrain decodes as OpenJPEG's decoder does, without a bias (a
   gain error of a few parts in 10,000 in the synthesis already shifts
   heights of a few hundred metres by tenths of a metre), at full rate and
   with layers cut short. */
TEST(J2kDecodeEndToEnd, IrreversibleUnbiased)
{
  const auto dir = ScratchDir("irreversible-bias");
  const Raster dem{512, 384, MakeDem(512, 384, 3)};
  for (const char *options : {"-I", "-I -r 20", "-I -t 256,256 -r 10", "-I -n 3 -r 5"}) {
    SCOPED_TRACE(options);
    const auto d = DecodeImages(Compress(dir, dem, options));
    EXPECT_EQ(d.result, 0);
    ASSERT_EQ(d.images.size(), 1u);

    const auto out = (dir / "ref.pgx").string();
    ASSERT_TRUE(RunTool("opj_decompress -i " + (dir / "dem.j2k").string() + " -o " + out));
    const Image ref = ReadPgx((dir / "ref_0.pgx").string());
    ASSERT_EQ(d.images[0].width, ref.width);
    ASSERT_EQ(d.images[0].height, ref.height);

    double sum = 0, sum2 = 0;
    int64_t peak = 0;
    for (std::size_t i = 0; i < ref.samples.size(); ++i) {
      const int64_t e = int64_t(d.images[0].samples[i]) - ref.samples[i];
      sum += double(e);
      sum2 += double(e * e);
      peak = std::max(peak, std::abs(e));
    }
    const double n = double(ref.samples.size());
    EXPECT_LT(std::fabs(sum / n), 0.05);
    /* only the last rounding may differ: a half step added to magnitudes
       that tier-1 left in the middle of an open interval already gave
       0.1 to 0.3 at the lower rates */
    EXPECT_LT(sum2 / n, 0.01);
    EXPECT_LE(peak, 1);
  }
}

/* Unsigned 8 bits are shifted by 128 and clipped to 0..255 (the source
   uses both ends); three components give three deliveries per tile, in
   component order and with the same tile index. */
TEST(J2kDecodeEndToEnd, UnsignedComponents)
{
  const auto dir = ScratchDir("unsigned");
  constexpr unsigned w = 200, h = 150;
  std::vector<uint8_t> planes(3 * w * h);
  for (unsigned c = 0; c < 3; ++c)
    for (unsigned i = 0; i < w * h; ++i)
      planes[c * w * h + i] = uint8_t(c == 0 ? (i % w < 20 ? 0 : i % w > 180 ? 255 : i * 7 / 5)
                                      : c == 1 ? i * 13 : 255 - (i / w));
  {
    std::ofstream f(dir / "rgb.raw", std::ios::binary);
    f.write(reinterpret_cast<const char *>(planes.data()), planes.size());
  }

  for (const char *options : {"", "-I"}) {
    SCOPED_TRACE(options);
    const auto out = dir / "rgb.j2k";
    ASSERT_TRUE(RunTool("opj_compress -i " + (dir / "rgb.raw").string() +
                        " -F 200,150,3,8,u -mct 0 -t 128,128 " + options +
                        " -o " + out.string()));

    /* the tiles and their components, as delivered */
    auto in = MemoryStream(ReadFile(out.string()));
    Recorder recorder;
    recorder.record_markers = false;
    const UniqueJ2kDecoder decoder{jpc_dec_create({}, *in)};
    decoder->SetCallback(&recorder);
    EXPECT_EQ(jpc_dec_decode(*decoder), 0);
    EXPECT_EQ(recorder.Only("PutTileData"), (std::vector<std::string>{
          "PutTileData 0 0 0 128 128 128x128", "PutTileData 0 0 0 128 128 128x128",
          "PutTileData 0 0 0 128 128 128x128",
          "PutTileData 1 128 0 200 128 72x128", "PutTileData 1 128 0 200 128 72x128",
          "PutTileData 1 128 0 200 128 72x128",
          "PutTileData 2 0 128 128 150 128x22", "PutTileData 2 0 128 128 150 128x22",
          "PutTileData 2 0 128 128 150 128x22",
          "PutTileData 3 128 128 200 150 72x22", "PutTileData 3 128 128 200 150 72x22",
          "PutTileData 3 128 128 200 150 72x22"}));

    const auto d = DecodeImages(ReadFile(out.string()));
    EXPECT_EQ(d.result, 0);
    ASSERT_EQ(d.images.size(), 3u);
    const int64_t tolerance = *options != 0 ? 2 : 0;
    for (unsigned c = 0; c < 3; ++c) {
      int64_t max = 0;
      for (unsigned i = 0; i < w * h; ++i) {
        const int32_t v = d.images[c].samples[i];
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 255);
        max = std::max<int64_t>(max, std::abs(v - int64_t(planes[c * w * h + i])));
      }
      EXPECT_LE(max, tolerance) << "component " << c;
    }
  }
}

/* Real elevation tiles decode to the source heights exactly: the Texas
   tile against its GeoTIFF, the Cascades tile against OpenJPEG's own
   decode (it is lossless, so that is the source). */
TEST(J2kDecodeEndToEnd, RealTerrain)
{
  const std::string terrain = ZEPLOR_SHARED_DATA_DIR "/terrain/";

  {
    const Raster source = ReadTiledTiff16(terrain + "texas_3as_367x359.tif");
    ASSERT_EQ(source.width, 367u);
    const auto d = DecodeImages(ReadFile(terrain + "texas_lossless.jp2"));
    EXPECT_EQ(d.result, 0);
    ASSERT_EQ(d.images.size(), 1u);
    EXPECT_EQ(Compare(d.images[0], source), std::make_pair(std::size_t(0), int64_t(0)));
  }

  {
    const auto dir = ScratchDir("cascades");
    const auto out = (dir / "ref.pgx").string();
    ASSERT_TRUE(RunTool("opj_decompress -i " + terrain +
                        "cascades_tile64_lossless.jp2 -o " + out));
    const Image ref = ReadPgx((dir / "ref_0.pgx").string());
    const auto d = DecodeImages(ReadFile(terrain + "cascades_tile64_lossless.jp2"));
    EXPECT_EQ(d.result, 0);
    ASSERT_EQ(d.images.size(), 1u);
    EXPECT_EQ(d.images[0].width, ref.width);
    EXPECT_EQ(d.images[0].height, ref.height);
    EXPECT_EQ(d.images[0].samples, ref.samples);
    ASSERT_EQ(d.comments.size(), 1u);
    EXPECT_EQ(d.comments[0].rfind("Zeplor ", 0), 0u);
  }
}

/* The terrain loader's callbacks over the map file's real code stream:
   the overview pass with tile storage decodes every tile, the comment
   gives the bounds, and the tile cache answers exactly the heights of
   the source. */
TEST(J2kDecodeEndToEnd, TileLoaderOverMapFile)
{
  const std::string terrain = ZEPLOR_SHARED_DATA_DIR "/terrain/";
  const auto dir = ScratchDir("map-file");
  ASSERT_TRUE(RunTool("opj_decompress -i " + terrain +
                      "cascades_tile64_lossless.jp2 -o " + (dir / "ref.pgx").string()));
  const Image ref = ReadPgx((dir / "ref_0.pgx").string());

  const ZipArchive archive((terrain + "cascades_map.zpm").c_str());
  RasterHeightMap map;
  std::shared_mutex mutex;
  NullOperationEnvironment env;
  TerrainTileLoader loader(mutex, map.GetTileCache(), true, true, env);
  LoadJPEG2000Tiles(loader, &archive, "terrain.jp2");

  const RasterTileCache &cache = map.GetTileCache();
  ASSERT_EQ(cache.GetWidth(), ref.width);
  ASSERT_EQ(cache.GetHeight(), ref.height);
  EXPECT_TRUE(cache.GetBounds().IsValid());

  std::size_t wrong = 0;
  for (unsigned y = 0; y < ref.height; ++y)
    for (unsigned x = 0; x < ref.width; ++x)
      wrong += cache.GetHeight(x, y).GetValue() != ref.At(x, y);
  EXPECT_EQ(wrong, 0u);
}
