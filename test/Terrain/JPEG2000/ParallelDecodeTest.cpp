#include "CodeStreamWalk.hpp"
#include "DecodeTestUtil.hpp"
#include "Terrain/JPEG2000/CodeStream.hpp"
#include "Terrain/JPEG2000/TileOutput.hpp"
#include "Terrain/JPEG2000/TileWorkers.hpp"
#include "Terrain/LoadJPEG2000.hpp"
#include "Terrain/RasterTileCache.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <shared_mutex>
#include <thread>
#include <tuple>

using namespace j2k_test;
namespace fs = std::filesystem;

namespace {

/** The deliveries of one decode, in order, and whether any came on
    another thread than the decoding one. */
class Deliveries final : public ImageCollector {
  const std::thread::id thread = std::this_thread::get_id();

public:
  bool other_thread = false;

  void PutTileData(unsigned index, unsigned x0, unsigned y0, unsigned x1,
                   unsigned y1, const SampleMatrix &m) noexcept override {
    other_thread |= std::this_thread::get_id() != thread;
    ImageCollector::PutTileData(index, x0, y0, x1, y1, m);
  }
};

struct Outcome {
  int result = -1;
  std::vector<ImageCollector::Piece> pieces;
  bool other_thread = false;
};

Outcome
DecodeWith(const Bytes &data, unsigned threads,
           J2kDecoderOptions options = {},
           void (*prepare)(J2kDecoder &) = nullptr)
{
  auto in = MemoryStream(data);
  if (data.size() >= 8 && data[4] == 'j' && data[5] == 'P')
    while (true) {
      const auto box = jp2_box_get(*in);
      if (box == nullptr)
        return {};
      if (box->type == J2K_BOX_JP2C)
        break;
    }

  options.tile_threads = threads;
  Deliveries deliveries;
  const UniqueJ2kDecoder decoder{jpc_dec_create(options, *in)};
  decoder->SetCallback(&deliveries);
  if (prepare != nullptr)
    prepare(*decoder);
  Outcome o;
  o.result = jpc_dec_decode(*decoder);
  o.pieces = std::move(deliveries.pieces);
  o.other_thread = deliveries.other_thread;
  return o;
}

void
ExpectSame(const Outcome &serial, const Outcome &parallel)
{
  EXPECT_EQ(parallel.result, serial.result);
  EXPECT_FALSE(parallel.other_thread);
  ASSERT_EQ(parallel.pieces.size(), serial.pieces.size());
  for (std::size_t i = 0; i < serial.pieces.size(); ++i) {
    const auto &a = serial.pieces[i], &b = parallel.pieces[i];
    ASSERT_EQ(b.tile, a.tile) << i;
    EXPECT_EQ(b.component, a.component) << i;
    EXPECT_EQ(std::tie(b.x0, b.y0, b.x1, b.y1),
              std::tie(a.x0, a.y0, a.x1, a.y1)) << i;
    EXPECT_TRUE(b.samples == a.samples) << "tile " << a.tile;
  }
}

/** Decodes on the decoding thread alone and with workers; both must
    deliver the same tiles with the same samples in the same order. */
void
ExpectSameAsSerial(const Bytes &data, int expected_result,
                   std::size_t min_pieces)
{
  const Outcome serial = DecodeWith(data, 0);
  EXPECT_EQ(serial.result, expected_result);
  EXPECT_GE(serial.pieces.size(), min_pieces);

  for (const unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    ExpectSame(serial, DecodeWith(data, threads));
  }
}

Bytes
CompressDem(const fs::path &dir, const std::string &options)
{
  constexpr unsigned width = 300, height = 260;
  const auto raw = dir / "dem.rawl";
  const auto out = dir / "dem.j2k";
  fs::remove(out);
  WriteRaw16(raw, MakeDem(width, height, 5));
  const std::string command = "opj_compress -i " + raw.string() + " -F " +
    std::to_string(width) + "," + std::to_string(height) + ",1,16,s " +
    options + " -o " + out.string();
  EXPECT_TRUE(RunTool(command)) << command;
  return ReadFile(out.string());
}

/** Every SOT announces no tile-part count (TNsot 0): the tiles then
    wait for EOC. */
Bytes
WithoutPartCounts(Bytes data)
{
  const Walk walk = WalkCodeStream(data, 0);
  EXPECT_TRUE(walk.ok);
  for (const WalkMarker &m : walk.markers)
    if (m.code == 0xff90)
      data[m.params + 7] = 0;
  return data;
}

/** the tile that the failing decoding steps below fail */
std::atomic<unsigned> failing_tile{0};

int
DecodeOrFail(J2kDecoder &decoder, J2kTile &tile) noexcept
{
  return tile.index == failing_tile ? -1 : J2kDecodeTile(decoder, tile);
}

int
ComputeOrFail(J2kDecoder &decoder, J2kTile &tile) noexcept
{
  return tile.index == failing_tile ? -1 : J2kComputeTile(decoder, tile);
}

} // namespace

/* Worker threads change nothing that the tile loader sees: real terrain
   and generated heights, reversible and irreversible, with one tile-part
   per tile or several, tiles delivered at their last tile-part or at
   EOC, whole and cut short. */
TEST(J2kParallelDecode, SameTilesAsSerial)
{
  const std::string terrain = ZEPLOR_SHARED_DATA_DIR "/terrain/";
  {
    SCOPED_TRACE("cascades");
    ExpectSameAsSerial(ReadFile(terrain + "cascades_tile64_lossless.jp2"), 0, 4);
  }
  {
    SCOPED_TRACE("texas");
    ExpectSameAsSerial(ReadFile(terrain + "texas_lossless.jp2"), 0, 1);
  }

  const auto dir = ScratchDir("parallel");
  struct Case {
    const char *options;
    bool without_part_counts;
  };
  for (const Case &c : {Case{"-t 64,64", false},
                        Case{"-I -t 64,64", false},
                        Case{"-t 64,64 -TP R", false},
                        Case{"-I -t 64,64 -TP R", false},
                        Case{"-t 64,64", true},
                        Case{"-I -t 64,64 -TP R", true}}) {
    SCOPED_TRACE(c.options);
    SCOPED_TRACE(c.without_part_counts);
    Bytes data = CompressDem(dir, c.options);
    if (c.without_part_counts)
      data = WithoutPartCounts(std::move(data));

    /* 5 × 5 tiles */
    ExpectSameAsSerial(data, 0, 25);

    /* the tiles complete before the end of the data still arrive */
    if (!c.without_part_counts) {
      data.resize(data.size() * 3 / 5);
      ExpectSameAsSerial(data, -1, 10);
    }
  }
}

/* A cancel while workers decode ends the overview pass at the next
   marker segment as it does without them: the same tiles reached the
   cache, and the workers are gone when the loader returns. */
TEST(J2kParallelDecode, CancelWhileWorkersRun)
{
  /* cancels at its n-th question */
  struct CancellingEnvironment final : NullOperationEnvironment {
    mutable std::atomic<unsigned> questions{0};
    unsigned limit = 0;

    bool IsCancelled() const noexcept override {
      return ++questions > limit;
    }
  };

  const ZipArchive archive(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm");

  /* the pass's error, the tile rectangles it set and how often it asked
     for a cancel */
  struct Pass {
    std::string error;
    std::vector<unsigned> widths;
    unsigned questions;
  };
  const auto pass = [&](unsigned threads, unsigned limit) {
    CancellingEnvironment env;
    env.limit = limit;
    RasterTileCache cache;
    std::shared_mutex mutex;
    TerrainTileLoader loader(mutex, cache, true, true, env);
    Pass p;
    try {
      LoadJPEG2000Tiles(loader, &archive, "terrain.jp2", threads);
    } catch (const std::exception &e) {
      p.error = e.what();
    }

    for (unsigned i = 0; i < cache.GetTileCount(); ++i)
      p.widths.push_back(cache.GetTile(i).GetWidth());
    p.questions = env.questions;
    return p;
  };

  const Pass whole = pass(0, ~0u);
  ASSERT_EQ(whole.error, "");
  ASSERT_GE(whole.widths.size(), 4u);

  /* early, in the middle of the tiles, near the end */
  for (const unsigned limit : {whole.questions / 4, whole.questions / 2,
                               whole.questions - 3}) {
    SCOPED_TRACE(limit);
    const Pass serial = pass(0, limit);
    EXPECT_EQ(serial.error, "jpc_dec_decode() failed");
    EXPECT_NE(serial.widths, whole.widths);

    const Pass parallel = pass(4, limit);
    EXPECT_EQ(parallel.error, serial.error);
    EXPECT_EQ(parallel.widths, serial.widths);
  }
}

/* Damaged streams (cut, bytes changed) end the same way with workers:
   the same result and the same tiles up to the failure. */
TEST(J2kParallelDecode, DamagedSameAsSerial)
{
  const std::string fixtures = ZEPLOR_TEST_SOURCE_DIR "/Terrain/JPEG2000/data/";
  J2kDecoderOptions options;
  options.max_samples = 1u << 22;

  std::mt19937 random(977);
  for (const char *name : {"lrcp_tiles.j2k", "style63.j2k", "tile_parts_l.j2k",
                           "irreversible.j2k", "rgb_subsampled.j2k"}) {
    SCOPED_TRACE(name);
    const Bytes data = ReadFile(fixtures + name);
    ASSERT_FALSE(data.empty());

    std::vector<Bytes> inputs;
    for (unsigned k = 1; k < 16; ++k)
      inputs.emplace_back(data.begin(), data.begin() + data.size() * k / 16);
    for (unsigned n = 0; n < 40; ++n) {
      Bytes damaged = data;
      damaged[random() % data.size()] ^= uint8_t(1 + random() % 255);
      inputs.push_back(std::move(damaged));
    }

    for (std::size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSame(DecodeWith(inputs[i], 0, options),
                 DecodeWith(inputs[i], 3, options));
    }
  }
}

/* A tile that fails to decode on a worker ends the decode as it does on
   the decoding thread: the tiles before it are delivered, it and every
   later one are not, and the result is a failure. */
TEST(J2kParallelDecode, FailingTile)
{
  const Bytes data = ReadFile(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_tile64_lossless.jp2");
  const Outcome whole = DecodeWith(data, 0);
  ASSERT_EQ(whole.result, 0);
  ASSERT_GE(whole.pieces.size(), 6u);

  const unsigned last = whole.pieces.back().tile;
  for (const unsigned tile : {0u, whole.pieces[whole.pieces.size() / 2].tile, last}) {
    SCOPED_TRACE(tile);
    failing_tile = tile;
    const Outcome serial = DecodeWith(data, 0, {}, [](J2kDecoder &d) {
      d.code_stream.decode_tile = DecodeOrFail;
    });
    EXPECT_EQ(serial.result, -1);
    std::size_t before = 0;
    while (whole.pieces[before].tile != tile)
      ++before;
    EXPECT_EQ(serial.pieces.size(), before);

    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      ExpectSame(serial, DecodeWith(data, threads, {}, [](J2kDecoder &d) {
        d.code_stream.compute_tile = ComputeOrFail;
      }));
    }
  }
}
