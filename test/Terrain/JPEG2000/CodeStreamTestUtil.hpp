#pragma once

#include "Terrain/JPEG2000/Box.hpp"
#include "Terrain/JPEG2000/CodeStream.hpp"
#include "Terrain/JPEG2000/SampleMatrix.hpp"
#include "Terrain/JPEG2000/Stream.hpp"
#include "Terrain/JPEG2000/TileCallback.hpp"
#include "Terrain/JPEG2000/TileStructure.hpp"

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace j2k_test {

using Bytes = std::vector<uint8_t>;

inline Bytes
ReadFile(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

/** A rewound memory stream holding @p data. */
inline UniqueJ2kStream
MemoryStream(const Bytes &data)
{
  UniqueJ2kStream s{J2kMemoryStream::Open()};
  if (!data.empty())
    s->Write(data.data(), int(data.size()));
  s->Rewind();
  return s;
}

/** Every callback as one line of text, in order. */
class Recorder : public J2kTileCallback {
public:
  std::vector<std::string> calls;

  /** SkipTiles answers: one per call, 0 when used up */
  std::vector<long> skips;
  std::size_t skip_index = 0;

  bool record_markers = true;

  long SkipTiles(long position) noexcept override {
    if (record_markers)
      calls.push_back("SkipTiles " + std::to_string(position));
    return skip_index < skips.size() ? skips[skip_index++] : 0;
  }

  void StartTile(long position, unsigned marker) noexcept override {
    if (record_markers) {
      char buffer[64];
      snprintf(buffer, sizeof(buffer), "StartTile %ld %04X", position, marker);
      calls.push_back(buffer);
    }
  }

  void SetSize(unsigned width, unsigned height, unsigned tile_width,
               unsigned tile_height, unsigned across,
               unsigned down) noexcept override {
    calls.push_back("SetSize " + std::to_string(width) + " " +
                    std::to_string(height) + " " + std::to_string(tile_width) +
                    " " + std::to_string(tile_height) + " " +
                    std::to_string(across) + " " + std::to_string(down));
  }

  void ProcessComment(const char *data, std::size_t length) noexcept override {
    calls.push_back(std::string("ProcessComment ") +
                    (data == nullptr ? "null" : std::string(data, length)) +
                    " " + std::to_string(length));
  }

  void SetTilePart(unsigned index) noexcept override {
    calls.push_back("SetTilePart " + std::to_string(index));
  }

  void PutTileData(unsigned index, unsigned x0, unsigned y0, unsigned x1,
                   unsigned y1, const SampleMatrix &samples) noexcept override {
    calls.push_back("PutTileData " + std::to_string(index) + " " +
                    std::to_string(x0) + " " + std::to_string(y0) + " " +
                    std::to_string(x1) + " " + std::to_string(y1) + " " +
                    std::to_string(samples.GetNumCols()) + "x" +
                    std::to_string(samples.GetNumRows()));
  }

  /** the calls that start with @p prefix */
  std::vector<std::string> Only(const std::string &prefix) const {
    std::vector<std::string> result;
    for (const auto &c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0)
        result.push_back(c);
    return result;
  }
};

struct SegmentSummary {
  unsigned kind, first_pass, num_passes;
  long bytes;
  unsigned layer;
};

struct CodeBlockSummary {
  unsigned first_pass, num_passes, imsb;
  std::vector<SegmentSummary> segments;
};

/** What tier-2 left in one tile, taken just before delivery. */
struct TileSummary {
  unsigned index = 0;
  std::vector<CodeBlockSummary> code_blocks;

  uint64_t Bytes() const {
    uint64_t n = 0;
    for (const auto &cb : code_blocks)
      for (const auto &seg : cb.segments)
        n += seg.bytes;
    return n;
  }
};

/** Filled by SummariseAndDeliver(), the tile decoder of the tests. */
inline thread_local std::vector<TileSummary> *tile_summaries = nullptr;

/** Called by SummariseAndDeliver() with each tile before delivery. */
inline thread_local std::function<void(const J2kTile &)> *inspect_tile = nullptr;

inline int
SummariseAndDeliver(J2kDecoder &decoder, J2kTile &tile) noexcept
{
  if (inspect_tile != nullptr)
    (*inspect_tile)(tile);

  if (tile_summaries != nullptr) {
    TileSummary s;
    s.index = tile.index;
    for (const auto &tc : tile.components)
      for (const auto &res : tc.resolutions)
        for (const auto &band : res.bands)
          for (const auto &prc : band.precincts)
            for (const auto &cb : prc.code_blocks) {
              CodeBlockSummary b{cb.first_pass, cb.num_passes, cb.imsb, {}};
              for (const auto &seg : cb.segments)
                b.segments.push_back({seg.kind, seg.first_pass, seg.num_passes,
                                      seg.stream != nullptr
                                      ? seg.stream->Length() : 0,
                                      seg.layer});
              s.code_blocks.push_back(std::move(b));
            }
    tile_summaries->push_back(std::move(s));
  }

  return J2kDeliverTile(decoder, tile);
}

struct DecodeResult {
  int result;
  Recorder recorder;
  std::vector<TileSummary> tiles;
  long num_packets = 0;
};

/**
 * Decodes a bare code stream (or a JP2 file, whose boxes are skipped up
 * to the code stream) with the test tile decoder.
 */
inline DecodeResult
Decode(const Bytes &data, J2kDecoderOptions options = {},
       std::vector<long> skips = {}, bool record_markers = true,
       std::function<void(const J2kTile &)> inspect = {})
{
  DecodeResult r;
  r.recorder.skips = std::move(skips);
  r.recorder.record_markers = record_markers;
  auto in = MemoryStream(data);

  if (data.size() >= 8 && data[4] == 'j' && data[5] == 'P') {
    /* a JP2 file: the code stream follows the 'jp2c' box header */
    while (true) {
      const auto box = jp2_box_get(*in);
      if (box == nullptr) {
        r.result = -1;
        return r;
      }
      if (box->type == J2K_BOX_JP2C)
        break;
    }
  }

  auto decoder = J2kCreateCodeStreamDecoder(options, *in);
  decoder->code_stream.decode_tile = SummariseAndDeliver;
  decoder->SetCallback(&r.recorder);
  tile_summaries = &r.tiles;
  inspect_tile = inspect ? &inspect : nullptr;
  r.result = jpc_dec_decode(*decoder);
  tile_summaries = nullptr;
  inspect_tile = nullptr;
  r.num_packets = decoder->num_packets;
  return r;
}

} // namespace j2k_test
