// Speed of the whole JPEG 2000 decoder (markers, packets, tier-1 and
// reconstruction) tile by tile, side by side with OpenJPEG's decoder
// on the same file, and the terrain overview pass over it.
//
//   J2kDecodeBench [benchmark flags] [FILE]
//
// FILE is a JP2 file or a bare code stream (the overview pass needs JP2).
//
// Without FILE, the terrain raster of J2kParseBench is used: 4096 × 4096
// signed 16-bit heights compressed losslessly in 256 × 256 tiles by
// OpenJPEG's encoder (opj_compress, Debian package libopenjp2-tools),
// kept as "zeplor-terrain-4096-s16-t256.jp2" in the temporary folder.
//
// OpenJPEG's decoder (opj_decompress, one thread) decodes all tiles into
// a scratch raw file; the figures printed at the end are tiles/s and MB/s
// of compressed input for both, and the ratio our time / OpenJPEG's time.
// A repeatable second figure: valgrind --tool=callgrind on this program
// with --benchmark_filter=DecodeTiles --benchmark_min_time=0.

#include "J2kBenchInput.hpp"

#include "Terrain/JPEG2000/Box.hpp"
#include "Terrain/JPEG2000/CodeStream.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "Terrain/JPEG2000/Stream.hpp"
#include "Terrain/JPEG2000/TileCallback.hpp"
#include "Terrain/LoadJPEG2000.hpp"
#include "Terrain/RasterHeightMap.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <shared_mutex>
#include <string>
#include <vector>

using namespace J2kBench;

namespace {

std::string input_path;
std::vector<uint8_t> input;

/* the best time of one full decode, in seconds */
double best_ours = std::numeric_limits<double>::infinity();
double best_openjpeg = std::numeric_limits<double>::infinity();
unsigned tiles_decoded = 0;


/** Counts the tiles and touches their samples. */
class TileSink final : public J2kTileCallback {
public:
  unsigned tiles = 0;
  int64_t sum = 0;

  void PutTileData(unsigned, unsigned, unsigned, unsigned, unsigned,
                   const SampleMatrix &m) noexcept override {
    ++tiles;
    for (unsigned r = 0; r < m.GetNumRows(); r += 37)
      sum += m.GetRow(r)[r % m.GetNumCols()];
  }
};

void
DecodeTiles(benchmark::State &state)
{
  TileSink sink;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();

    Span span{input.data(), long(input.size()), 0};
    UniqueJ2kStream in{jas_stream_create()};
    in->ops = &span_ops;
    in->object = &span;
    in->open_mode = J2kStream::OPEN_READ | J2kStream::OPEN_BINARY;
    in->SetupBuffer(J2kStream::BUFFER_FULL);

    /* a JP2 file up to its code stream; a bare code stream as it is */
    while (input.size() >= 8 && std::memcmp(input.data() + 4, "jP  ", 4) == 0) {
      const auto box = jp2_box_get(*in);
      if (box == nullptr) {
        state.SkipWithError("no code stream");
        return;
      }
      if (box->type == J2K_BOX_JP2C)
        break;
    }

    const auto decoder = J2kCreateCodeStreamDecoder({}, *in);
    sink.tiles = 0;
    decoder->SetCallback(&sink);
    if (jpc_dec_decode(*decoder) != 0) {
      state.SkipWithError("decoding failed");
      return;
    }

    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    best_ours = std::min(best_ours, t.count());
  }

  benchmark::DoNotOptimize(sink.sum);
  tiles_decoded = sink.tiles;
  state.counters["tiles/s"] = benchmark::Counter(double(sink.tiles),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = benchmark::Counter(double(input.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

/* OpenJPEG's decoder on the same file: all tiles into a raw file */
void
OpenJpegDecompress(benchmark::State &state)
{
  const std::string out = (std::filesystem::temp_directory_path() /
                           "zeplor-j2k-decode-bench.raw").string();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!Run({"opj_decompress", "-i", input_path, "-o", out}, true)) {
      state.SkipWithError("opj_decompress failed");
      return;
    }
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    best_openjpeg = std::min(best_openjpeg, t.count());
  }
  std::filesystem::remove(out);

  state.counters["tiles/s"] = benchmark::Counter(double((SIZE / TILE) * (SIZE / TILE)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = benchmark::Counter(double(input.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

/* the overview pass of the terrain loader over the whole raster */
void
OverviewPass(benchmark::State &state)
{
  NullOperationEnvironment env;
  for (auto _ : state) {
    RasterHeightMap map;
    std::shared_mutex mutex;
    TerrainTileLoader loader(mutex, map.GetTileCache(), true, false, env);
    try {
      LoadJPEG2000Tiles(loader, nullptr, input_path.c_str());
    } catch (const std::exception &e) {
      state.SkipWithError(e.what());
      return;
    }
  }

  state.counters["MB/s"] = benchmark::Counter(double(input.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(DecodeTiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenJpegDecompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OverviewPass)->Unit(benchmark::kMillisecond)->UseRealTime();

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    fprintf(stderr, "Usage: %s [benchmark flags] [FILE]\n", argv[0]);
    return 1;
  }

  input_path = argc == 2 ? argv[1] : GenerateInput();
  std::ifstream f(input_path, std::ios::binary);
  input.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  fprintf(stderr, "Input: %s (%zu bytes)\n", input_path.c_str(), input.size());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double mb = double(input.size()) / 1e6;
  if (std::isfinite(best_ours))
    printf("ours:     %.1f ms, %.1f tiles/s, %.1f MB/s\n", best_ours * 1e3,
           tiles_decoded / best_ours, mb / best_ours);
  if (std::isfinite(best_openjpeg))
    printf("OpenJPEG: %.1f ms, %.1f tiles/s, %.1f MB/s\n", best_openjpeg * 1e3,
           (SIZE / TILE) * (SIZE / TILE) / best_openjpeg, mb / best_openjpeg);
  if (std::isfinite(best_ours) && std::isfinite(best_openjpeg))
    printf("our time / OpenJPEG's time: %.2f\n", best_ours / best_openjpeg);
  return 0;
}
