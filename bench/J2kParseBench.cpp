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

#include "J2kBenchInput.hpp"

#include "Terrain/JPEG2000/Box.hpp"
#include "Terrain/JPEG2000/CodeStream.hpp"
#include "Terrain/JPEG2000/Stream.hpp"
#include "Terrain/JPEG2000/TileCallback.hpp"

#include <benchmark/benchmark.h>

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

using namespace J2kBench;

namespace {

std::vector<uint8_t> input;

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
