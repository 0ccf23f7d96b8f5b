/*
 * Feeds arbitrary bytes to the JPEG 2000 decoder, as a bare code stream
 * or, when they start with the JP2 signature box, as a JP2 file whose
 * boxes are read up to the code stream.  The whole decoder runs: marker
 * segments, packets, tier-1 and the reconstruction of the samples.
 */

#include "Terrain/JPEG2000/Box.hpp"
#include "Terrain/JPEG2000/CodeStream.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "Terrain/JPEG2000/Stream.hpp"
#include "Terrain/JPEG2000/TileCallback.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

/** Touches what the decoder hands out, so that bad bounds show. */
class Sink final : public J2kTileCallback {
public:
  uint64_t sum = 0;

  void ProcessComment(const char *data, std::size_t length) noexcept override {
    for (std::size_t i = 0; i < length; ++i)
      sum += uint8_t(data[i]);
  }

  void PutTileData(unsigned, unsigned x0, unsigned y0, unsigned x1,
                   unsigned y1, const SampleMatrix &samples) noexcept override {
    if (samples.GetNumCols() != x1 - x0 || samples.GetNumRows() != y1 - y0)
      __builtin_trap();
    for (unsigned i = 0; i < samples.GetNumRows(); ++i)
      for (unsigned j = 0; j < samples.GetNumCols(); ++j)
        sum += uint32_t(samples.Get(i, j));
  }
};

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  if (size > (1 << 20))
    return 0;

  UniqueJ2kStream in{J2kMemoryStream::Open()};
  if (in == nullptr ||
      in->Write(data, int(size)) != int(size) || in->Rewind() < 0)
    return 0;

  if (size >= 12 && std::memcmp(data + 4, "jP  ", 4) == 0) {
    while (true) {
      const auto box = jp2_box_get(*in);
      if (box == nullptr)
        return 0;
      if (box->type == J2K_BOX_JP2C)
        break;
    }
  }

  J2kDecoderOptions options;
  /* small enough that damaged sizes cannot exhaust memory, large enough
     for every fixture */
  options.max_samples = 1u << 22;

  const auto decoder = J2kCreateCodeStreamDecoder(options, *in);
  if (decoder == nullptr)
    return 0;

  Sink sink;
  decoder->SetCallback(&sink);
  jpc_dec_decode(*decoder);
  return 0;
}
