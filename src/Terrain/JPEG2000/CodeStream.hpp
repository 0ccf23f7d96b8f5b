#pragma once

#include "CodingParams.hpp"
#include "Decoder.hpp"
#include "TileOutput.hpp"
#include "TileStructure.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/**
 * What the decoder keeps of the code stream: the component table and
 * the main-header coding parameters from SIZ on, the tiles and the tile
 * receiving tile-part data.
 */
struct J2kCodeStream {
  std::vector<J2kComponentInfo> components;

  /** from SIZ on */
  std::unique_ptr<J2kCodingParams> main_params;

  /** per tile: J2kTile::NOT_STARTED, ACTIVE or DONE */
  std::vector<uint8_t> tile_states;

  /** an active tile's data; null before its first SOT and when done */
  std::vector<std::unique_ptr<J2kTile>> tiles;

  /** the tile receiving tile-part data, or null */
  J2kTile *current_tile = nullptr;

  /** decodes and delivers a complete tile (replaceable for tests) */
  int (*decode_tile)(J2kDecoder &decoder, J2kTile &tile) noexcept =
    J2kDecodeTile;
};

/**
 * A decoder with the code-stream state, whose marker table carries out
 * the code-stream markers.
 */
struct J2kCodeStreamDecoder : J2kDecoder {
  J2kCodeStream code_stream;

  J2kCodeStreamDecoder(const J2kDecoderOptions &_options, J2kStream &_in) noexcept;
};

inline J2kCodeStream &
J2kGetCodeStream(J2kDecoder &decoder) noexcept
{
  return static_cast<J2kCodeStreamDecoder &>(decoder).code_stream;
}

/** A decoder for the code stream at the stream's current position;
    null when memory runs out. */
std::unique_ptr<J2kCodeStreamDecoder>
J2kCreateCodeStreamDecoder(const J2kDecoderOptions &options,
                           J2kStream &in) noexcept;

/** The decoder's marker table with the code-stream actions. */
std::span<const J2kDecoderMarkerInfo>
J2kCodeStreamMarkers() noexcept;

/* the actions, each: 0 to go on, 1 at the end of the code stream, -1 on
   failure */

int
J2kSocAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kSizAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kSotAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kSodAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kEocAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

/** COD, COC, RGN, QCD, QCC and POC */
int
J2kParamAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

int
J2kComAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;

/** PPM and PPT: packed packet headers are not read */
int
J2kRefuseAction(J2kDecoder &decoder, J2kMarkerSegment &ms) noexcept;
