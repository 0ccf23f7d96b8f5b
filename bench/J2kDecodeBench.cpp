// Speed of the whole JPEG 2000 decoder (markers, packets, tier-1 and
// reconstruction) tile by tile, on the decoding thread alone and with
// worker threads decoding the tiles, side by side with OpenJPEG's decoder
// with one and with 8 threads on the same files, and the terrain loader's
// overview pass and one of its tile passes (16 tiles; the program's own
// tile loading) both ways.
//
//   J2kDecodeBench [benchmark flags] [FILE...]
//
// A FILE is a JP2 file or a bare code stream (the overview pass needs JP2).
//
// Without FILE, the terrain raster of J2kParseBench is used twice: 4096 ×
// 4096 signed 16-bit heights compressed losslessly (5/3) in 256 × 256
// tiles by OpenJPEG's encoder (opj_compress, Debian package
// libopenjp2-tools), kept as "zeplor-terrain-4096-s16-t256.jp2" in the
// temporary folder, and its copy compressed with the 9/7 transformation
// ("zeplor-terrain-4096-s16-t256-97.jp2").
//
// OpenJPEG's decoder (opj_decompress) decodes all tiles into a scratch
// raw file in /dev/shm (memory), so that disk writes do not count
// against it.  The figures printed at the end are, per file, the best
// wall times, tiles/s and MB/s of compressed input, and the ratios
// our time / OpenJPEG's time; the load average is printed with them (the
// machine may be shared).  Ours on the decoding thread and OpenJPEG's with
// one thread run three rounds each, and all runs come in random order
// (--benchmark_enable_random_interleaving=false turns that off), so that
// a machine whose speed drifts weighs on both sides of that ratio alike.  A repeatable second figure: valgrind
// --tool=callgrind on this program with --benchmark_filter=DecodeTiles/serial
// --benchmark_min_time=0.

#include "J2kBenchInput.hpp"

#include "Terrain/JPEG2000/Box.hpp"
#include "Terrain/JPEG2000/CodeStream.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "Terrain/JPEG2000/Stream.hpp"
#include "Terrain/JPEG2000/TileCallback.hpp"
#include "Terrain/JPEG2000/TileWorkers.hpp"
#include "Terrain/LoadJPEG2000.hpp"
#include "Terrain/RasterHeightMap.hpp"
#include "Terrain/RasterTileCache.hpp"
#include "Terrain/TerrainTileLoader.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

using namespace J2kBench;

namespace {

constexpr double NONE = std::numeric_limits<double>::infinity();

/** One input file and the best wall times (seconds) taken on it. */
struct Input {
  std::string path, name;
  std::vector<uint8_t> data;
  bool is_jp2 = false;

  unsigned tiles = 0;
  double ours_serial = NONE, ours_parallel = NONE;
  double openjpeg_1 = NONE, openjpeg_8 = NONE;
  double overview_serial = NONE, overview_parallel = NONE;
  double tile_pass_serial = NONE, tile_pass_parallel = NONE;
  unsigned tile_pass_tiles = 0;
};

std::vector<std::unique_ptr<Input>> inputs;

unsigned parallel_threads = 0;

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

double
Seconds(std::chrono::steady_clock::time_point start) noexcept
{
  const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
  return t.count();
}

void
SetRates(benchmark::State &state, const Input &input, unsigned tiles)
{
  state.counters["tiles/s"] = benchmark::Counter(double(tiles),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB/s"] = benchmark::Counter(double(input.data.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

/* the decoder over the file in memory, with @p threads tile workers */
void
DecodeTiles(benchmark::State &state, Input &input, unsigned threads,
            double &best)
{
  TileSink sink;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();

    Span span{input.data.data(), long(input.data.size()), 0};
    UniqueJ2kStream in{jas_stream_create()};
    in->ops = &span_ops;
    in->object = &span;
    in->open_mode = J2kStream::OPEN_READ | J2kStream::OPEN_BINARY;
    in->SetupBuffer(J2kStream::BUFFER_FULL);

    /* a JP2 file up to its code stream; a bare code stream as it is */
    while (input.is_jp2) {
      const auto box = jp2_box_get(*in);
      if (box == nullptr) {
        state.SkipWithError("no code stream");
        return;
      }
      if (box->type == J2K_BOX_JP2C)
        break;
    }

    J2kDecoderOptions options;
    options.tile_threads = threads;
    const auto decoder = J2kCreateCodeStreamDecoder(options, *in);
    sink.tiles = 0;
    decoder->SetCallback(&sink);
    if (jpc_dec_decode(*decoder) != 0) {
      state.SkipWithError("decoding failed");
      return;
    }

    best = std::min(best, Seconds(start));
  }

  benchmark::DoNotOptimize(sink.sum);
  input.tiles = sink.tiles;
  SetRates(state, input, sink.tiles);
}

/* OpenJPEG's decoder on the same file: all tiles into a raw file */
void
OpenJpegDecompress(benchmark::State &state, Input &input, unsigned threads,
                   double &best)
{
  const std::filesystem::path dir = std::filesystem::exists("/dev/shm")
    ? std::filesystem::path("/dev/shm")
    : std::filesystem::temp_directory_path();
  const std::string out = (dir / "zeplor-j2k-decode-bench.raw").string();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!Run({"opj_decompress", "-i", input.path, "-o", out,
              "-threads", std::to_string(threads)}, true)) {
      state.SkipWithError("opj_decompress failed");
      return;
    }
    best = std::min(best, Seconds(start));
  }
  std::filesystem::remove(out);

  SetRates(state, input, input.tiles);
}

/* the overview pass of the terrain loader over the whole raster, as the
   program loads a map */
void
OverviewPass(benchmark::State &state, Input &input, unsigned threads,
             double &best)
{
  NullOperationEnvironment env;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RasterHeightMap map;
    std::shared_mutex mutex;
    TerrainTileLoader loader(mutex, map.GetTileCache(), true, false, env);
    try {
      LoadJPEG2000Tiles(loader, nullptr, input.path.c_str(), threads);
    } catch (const std::exception &e) {
      state.SkipWithError(e.what());
      return;
    }
    best = std::min(best, Seconds(start));
  }

  SetRates(state, input, input.tiles);
}

/* one tile pass of the terrain loader (the terrain thread's work): the
   16 tiles nearest the middle of the raster, after an overview pass
   that is not timed */
void
TilePass(benchmark::State &state, Input &input, unsigned threads,
         double &best)
{
  NullOperationEnvironment env;
  for (auto _ : state) {
    state.PauseTiming();
    RasterHeightMap map;
    RasterTileCache &cache = map.GetTileCache();
    std::shared_mutex mutex;
    try {
      TerrainTileLoader overview(mutex, cache, true, false, env);
      LoadJPEG2000Tiles(overview, nullptr, input.path.c_str());
    } catch (const std::exception &e) {
      state.SkipWithError(e.what());
      return;
    }
    cache.PollTiles(int(cache.GetWidth() / 2), int(cache.GetHeight() / 2),
                    2 * cache.GetTile(0).GetWidth());
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    TerrainTileLoader loader(mutex, cache, false, true, env);
    try {
      LoadJPEG2000Tiles(loader, nullptr, input.path.c_str(), threads);
    } catch (const std::exception &e) {
      state.SkipWithError(e.what());
      return;
    }
    best = std::min(best, Seconds(start));

    cache.FinishTileUpdate();
    input.tile_pass_tiles = 0;
    for (unsigned i = 0; i < cache.GetTileCount(); ++i)
      input.tile_pass_tiles += cache.GetTile(i).IsLoaded();
  }

  state.counters["tiles"] = input.tile_pass_tiles;
}

void
Register(Input &input)
{
  const std::string &n = input.name;
  const auto ms = benchmark::kMillisecond;
  const std::string parallel = "/parallel" + std::to_string(parallel_threads);

  benchmark::RegisterBenchmark(("DecodeTiles/serial/" + n).c_str(),
                               [&input](benchmark::State &s) {
                                 DecodeTiles(s, input, 0, input.ours_serial);
                               })->Unit(ms)->UseRealTime()->Iterations(3)->Repetitions(3);
  benchmark::RegisterBenchmark(("DecodeTiles" + parallel + "/" + n).c_str(),
                               [&input](benchmark::State &s) {
                                 DecodeTiles(s, input, parallel_threads,
                                             input.ours_parallel);
                               })->Unit(ms)->UseRealTime()->Iterations(5);
  benchmark::RegisterBenchmark(("OpenJpegDecompress/threads1/" + n).c_str(),
                               [&input](benchmark::State &s) {
                                 OpenJpegDecompress(s, input, 1, input.openjpeg_1);
                               })->Unit(ms)->UseRealTime()->Iterations(3)->Repetitions(3);
  benchmark::RegisterBenchmark(("OpenJpegDecompress/threads8/" + n).c_str(),
                               [&input](benchmark::State &s) {
                                 OpenJpegDecompress(s, input, 8, input.openjpeg_8);
                               })->Unit(ms)->UseRealTime()->Iterations(5);
  if (!input.is_jp2)
    return;
  benchmark::RegisterBenchmark(("OverviewPass/serial/" + n).c_str(),
                               [&input](benchmark::State &s) {
                                 OverviewPass(s, input, 0, input.overview_serial);
                               })->Unit(ms)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark(("OverviewPass" + parallel + "/" + n).c_str(),
                               [&input](benchmark::State &s) {
                                 OverviewPass(s, input, parallel_threads,
                                              input.overview_parallel);
                               })->Unit(ms)->UseRealTime()->Iterations(5);
  benchmark::RegisterBenchmark(("TilePass/serial/" + n).c_str(),
                               [&input](benchmark::State &s) {
                                 TilePass(s, input, 0, input.tile_pass_serial);
                               })->Unit(ms)->Iterations(5);
  benchmark::RegisterBenchmark(("TilePass" + parallel + "/" + n).c_str(),
                               [&input](benchmark::State &s) {
                                 TilePass(s, input, parallel_threads,
                                          input.tile_pass_parallel);
                               })->Unit(ms)->Iterations(5);
}

void
PrintTime(const char *label, const Input &input, double t)
{
  if (std::isfinite(t))
    printf("  %-24s %8.1f ms, %7.1f tiles/s, %6.1f MB/s\n", label, t * 1e3,
           input.tiles / t, double(input.data.size()) / 1e6 / t);
}

void
PrintRatio(const char *label, double a, double b)
{
  if (std::isfinite(a) && std::isfinite(b))
    printf("  %-40s %.2f\n", label, a / b);
}

void
PrintLoad()
{
  double load[3];
  if (getloadavg(load, 3) == 3)
    printf("load average: %.2f %.2f %.2f (%u hardware threads)\n",
           load[0], load[1], load[2], std::thread::hardware_concurrency());
}

} // namespace

int
main(int argc, char **argv)
{
  /* runs in random order unless the command line says otherwise */
  std::vector<char *> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  if (std::none_of(args.begin(), args.end(), [](const char *a) {
        return std::strncmp(a, interleave, 38) == 0;
      }))
    args.insert(args.begin() + 1, interleave);
  args.push_back(nullptr);
  int n = int(args.size()) - 1;
  benchmark::Initialize(&n, args.data());

  std::vector<std::string> paths(args.data() + 1, args.data() + n);
  if (paths.empty())
    paths = {GenerateInput(), GenerateIrreversibleInput()};

  parallel_threads = std::max(J2kDefaultTileThreads(), 1u);

  for (const auto &path : paths) {
    auto input = std::make_unique<Input>();
    input->path = path;
    input->name = std::filesystem::path(path).filename().string();
    std::ifstream f(path, std::ios::binary);
    if (!f) {
      fprintf(stderr, "Cannot read %s\n", path.c_str());
      return 1;
    }
    input->data.assign(std::istreambuf_iterator<char>(f),
                       std::istreambuf_iterator<char>());
    input->is_jp2 = input->data.size() >= 8 &&
      std::memcmp(input->data.data() + 4, "jP  ", 4) == 0;
    fprintf(stderr, "Input: %s (%zu bytes)\n", path.c_str(), input->data.size());
    Register(*input);
    inputs.push_back(std::move(input));
  }

  PrintLoad();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  printf("\nours: %u tile worker threads in parallel\n", parallel_threads);
  for (const auto &i : inputs) {
    printf("%s (%u tiles):\n", i->name.c_str(), i->tiles);
    PrintTime("ours, serial", *i, i->ours_serial);
    PrintTime("ours, parallel", *i, i->ours_parallel);
    PrintTime("OpenJPEG, 1 thread", *i, i->openjpeg_1);
    PrintTime("OpenJPEG, 8 threads", *i, i->openjpeg_8);
    PrintTime("overview pass, serial", *i, i->overview_serial);
    PrintTime("overview pass, parallel", *i, i->overview_parallel);
    if (std::isfinite(i->tile_pass_serial))
      printf("  %-24s %8.1f ms\n", "tile pass, serial", i->tile_pass_serial * 1e3);
    if (std::isfinite(i->tile_pass_parallel))
      printf("  %-24s %8.1f ms (%u tiles)\n", "tile pass, parallel",
             i->tile_pass_parallel * 1e3, i->tile_pass_tiles);
    PrintRatio("ours serial / OpenJPEG 1 thread:", i->ours_serial, i->openjpeg_1);
    PrintRatio("ours parallel / OpenJPEG 8 threads:", i->ours_parallel, i->openjpeg_8);
    PrintRatio("ours parallel / ours serial:", i->ours_parallel, i->ours_serial);
    PrintRatio("overview parallel / OpenJPEG 8 threads:", i->overview_parallel,
               i->openjpeg_8);
    PrintRatio("tile pass parallel / serial:", i->tile_pass_parallel,
               i->tile_pass_serial);
  }
  PrintLoad();
  return 0;
}
