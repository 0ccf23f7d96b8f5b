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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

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

extern char **environ;

namespace {

std::string input_path;
std::vector<uint8_t> input;

constexpr unsigned SIZE = 4096, TILE = 256;

/* the best time of one full decode, in seconds */
double best_ours = std::numeric_limits<double>::infinity();
double best_openjpeg = std::numeric_limits<double>::infinity();
unsigned tiles_decoded = 0;

/** Hills, ridges and valleys with some roughness (as J2kParseBench). */
int16_t
Height(unsigned x, unsigned y) noexcept
{
  const double fx = x / double(SIZE), fy = y / double(SIZE);
  double h = 1200 + 900 * std::sin(fx * 7.1 + 0.3) * std::cos(fy * 5.3 - 0.2);
  h += 500 * std::sin((fx + fy) * 23.0) * std::sin(fx * 11.0 - fy * 17.0);
  h += 150 * std::sin(fx * 97.0 + std::sin(fy * 41.0) * 3.0);
  h += double((x * 7919u + y * 104729u) % 17u) - 8.0;
  return int16_t(std::lround(std::max(h, -40.0)));
}

bool
Run(const std::vector<std::string> &args, bool quiet = false)
{
  std::vector<char *> argv;
  for (const auto &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet)
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  pid_t pid;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr,
                                 argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0)
    return false;
  int status;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
    WEXITSTATUS(status) == 0;
}

std::string
GenerateInput()
{
  const auto dir = std::filesystem::temp_directory_path();
  const std::string path = (dir / "zeplor-terrain-4096-s16-t256.jp2").string();
  if (std::filesystem::exists(path))
    return path;

  const std::string raw = (dir / "zeplor-terrain-4096-s16.rawl").string();
  {
    std::vector<int16_t> row(SIZE);
    std::ofstream out(raw, std::ios::binary | std::ios::trunc);
    for (unsigned y = 0; y < SIZE; ++y) {
      for (unsigned x = 0; x < SIZE; ++x)
        row[x] = Height(x, y);
      out.write(reinterpret_cast<const char *>(row.data()), SIZE * 2);
    }
  }

  const std::string tmp = path + ".tmp.jp2";
  const bool ok = Run({"opj_compress", "-i", raw, "-o", tmp,
                       "-F", "4096,4096,1,16,s", "-t", "256,256",
                       "-threads", "4"}, true);
  std::filesystem::remove(raw);
  if (!ok) {
    fprintf(stderr, "opj_compress failed (is libopenjp2-tools installed?)\n");
    std::exit(1);
  }
  std::filesystem::rename(tmp, path);
  return path;
}

/* a read-only decoder stream over the loaded file, buffered as the map
   file's stream is */
struct Span {
  const uint8_t *data;
  long size, position;
};

int
SpanRead(void *object, char *buffer, int count)
{
  auto &s = *static_cast<Span *>(object);
  const long n = std::min<long>(count, s.size - s.position);
  std::memcpy(buffer, s.data + s.position, n);
  s.position += n;
  return int(n);
}

int
SpanWrite(void *, const char *, int)
{
  return -1;
}

long
SpanSeek(void *object, long offset, int origin)
{
  auto &s = *static_cast<Span *>(object);
  const long base = origin == 0 ? 0 : origin == 1 ? s.position : s.size;
  if (base + offset < 0)
    return -1;
  s.position = base + offset;
  return s.position;
}

int
SpanClose(void *)
{
  return 0;
}

constexpr J2kStreamOps span_ops{SpanRead, SpanWrite, SpanSeek, SpanClose};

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
