#pragma once

#include "JPEG2000/TileCallback.hpp"

#include <cstdint>
#include <exception>
#include <shared_mutex>

class RasterTileCache;
class OperationEnvironment;

/**
 * Receives the decoder's callbacks during one decoding pass and fills
 * the tile cache.  In overview mode it builds size, tiling, tile
 * rectangles, segment index, overview and bounds; in tile mode it stores
 * the samples of the requested tiles and makes the decoder skip all
 * other tile-parts.
 *
 * A failure inside a callback (too many tiles, memory) is kept and ends
 * decoding at the next marker segment; CheckError() rethrows it.
 */
class TerrainTileLoader final : public J2kTileCallback {
  /** taken exclusively while tile samples are written */
  std::shared_mutex &mutex;

  RasterTileCache &cache;

  const bool scan_overview, scan_tiles;

  OperationEnvironment &env;

  /** marker segments still belonging to the tile-part being read */
  uint32_t remaining_segments = 0;

  std::exception_ptr error;

public:
  TerrainTileLoader(std::shared_mutex &_mutex, RasterTileCache &_cache,
                    bool _scan_overview, bool _scan_tiles,
                    OperationEnvironment &_env) noexcept
    :mutex(_mutex), cache(_cache),
     scan_overview(_scan_overview), scan_tiles(_scan_tiles), env(_env) {}

  OperationEnvironment &GetEnvironment() const noexcept {
    return env;
  }

  /** Rethrows the failure of a callback, if there was one. */
  void CheckError() const {
    if (error)
      std::rethrow_exception(error);
  }

  long SkipTiles(long position) noexcept override;
  void StartTile(long position, unsigned marker) noexcept override;
  void SetSize(unsigned width, unsigned height,
               unsigned tile_width, unsigned tile_height,
               unsigned tiles_across, unsigned tiles_down) noexcept override;
  void ProcessComment(const char *data, std::size_t length) noexcept override;
  void SetTilePart(unsigned index) noexcept override;
  void PutTileData(unsigned index, unsigned x0, unsigned y0,
                   unsigned x1, unsigned y1,
                   const SampleMatrix &samples) noexcept override;
};
