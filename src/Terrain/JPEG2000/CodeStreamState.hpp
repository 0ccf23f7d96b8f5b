#pragma once

#include "CodingParams.hpp"
#include "TileOutput.hpp"
#include "TileStructure.hpp"
#include "TileWorkers.hpp"

#include <cstdint>
#include <memory>
#include <vector>

struct J2kDecoder;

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

  /** decodes and delivers a complete tile (replaceable for tests; the
      tile workers are used only with this default) */
  int (*decode_tile)(J2kDecoder &decoder, J2kTile &tile) noexcept =
    J2kDecodeTile;

  /** what the tile workers run for a complete tile, without the
      delivery (replaceable for tests) */
  int (*compute_tile)(J2kDecoder &decoder, J2kTile &tile) noexcept =
    J2kComputeTile;

  /** decode complete tiles when the options ask for threads; made at the
      first such tile.  Last, so that it is gone (its threads joined)
      before the data they read. */
  std::unique_ptr<J2kTileWorkers> workers;
};
