// Speed of the JPEG 2000 code-stream layers without tier-1: marker
// segments, tile-parts and packet decoding (headers and the copying of
// code-block data), in MB/s of compressed input.
//
//   J2kParseBench [benchmark flags] [FILE]
//
// Without FILE, a terrain raster of 4096 × 4096 signed 16-bit heights is
// generated and compressed losslessly in 256 × 256 tiles by OpenJPEG's
// encoder (opj_compress, Debian package libopenjp2-tools) into
// "zeplor-terrain-4096-s16-t256.jp2" in the temporary folder, where it is
// kept for later runs (the decoding benchmark uses the same file).

#include "Terrain/JPEG2000/Box.hpp"
#include "Terrain/JPEG2000/CodeStream.hpp"
#include "Terrain/JPEG2000/Stream.hpp"
#include "Terrain/JPEG2000/TileCallback.hpp"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::vector<uint8_t> input;

constexpr unsigned SIZE = 4096, TILE = 256;

/** Hills, ridges and valleys with some roughness, -40 m to about 3000 m. */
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
Run(const std::vector<std::string> &args)
{
  std::vector<char *> argv;
  for (const auto &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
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
      /* little endian, as ".rawl" says */
      out.write(reinterpret_cast<const char *>(row.data()), SIZE * 2);
    }
  }

  const std::string tmp = path + ".tmp.jp2";
  const bool ok = Run({"opj_compress", "-i", raw, "-o", tmp,
                       "-F", "4096,4096,1,16,s", "-t", "256,256",
                       "-threads", "4"});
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

int
DropTile(J2kDecoder &, J2kTile &) noexcept
{
  return 0;
}

void
ParseCodeStream(benchmark::State &state)
{
  long packets = 0;
  for (auto _ : state) {
    Span span{input.data(), long(input.size()), 0};
    UniqueJ2kStream in{jas_stream_create()};
    in->ops = &span_ops;
    in->object = &span;
    in->open_mode = J2kStream::OPEN_READ | J2kStream::OPEN_BINARY;
    in->SetupBuffer(J2kStream::BUFFER_FULL);

    while (true) {
      const auto box = jp2_box_get(*in);
      if (box == nullptr) {
        state.SkipWithError("no code stream");
        return;
      }
      if (box->type == J2K_BOX_JP2C)
        break;
    }

    const auto decoder = J2kCreateCodeStreamDecoder({}, *in);
    decoder->code_stream.decode_tile = DropTile;
    J2kTileCallback callback;
    decoder->SetCallback(&callback);
    if (jpc_dec_decode(*decoder) != 0) {
      state.SkipWithError("decoding failed");
      return;
    }
    packets = decoder->num_packets;
  }

  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
  state.counters["packets"] = double(packets);
  state.counters["MB/s"] = benchmark::Counter(double(input.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(ParseCodeStream)->Unit(benchmark::kMillisecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    fprintf(stderr, "Usage: %s [benchmark flags] [FILE]\n", argv[0]);
    return 1;
  }

  const std::string path = argc == 2 ? argv[1] : GenerateInput();
  std::ifstream f(path, std::ios::binary);
  input.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  fprintf(stderr, "Input: %s (%zu bytes)\n", path.c_str(), input.size());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
