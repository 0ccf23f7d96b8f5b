#pragma once

#include <cstddef>

class SampleMatrix;

/**
 * What the decoder tells the party that receives the tiles (the terrain
 * tile loader).  The default implementations do nothing and never skip.
 * Data passed in is lent for the duration of the call only.  The calls
 * run on the decoding thread; none of them may throw.
 */
class J2kTileCallback {
public:
  virtual ~J2kTileCallback() noexcept = default;

  /**
   * Before each marker segment is read.
   *
   * @param position the stream position (tell)
   * @return 0 to go on, n > 0 to seek n bytes forward first, negative to
   * end decoding with failure
   */
  virtual long SkipTiles([[maybe_unused]] long position) noexcept {
    return 0;
  }

  /**
   * After each marker segment has been read, before it is acted on.
   *
   * @param position the position passed to SkipTiles() for this segment
   */
  virtual void StartTile([[maybe_unused]] long position,
                         [[maybe_unused]] unsigned marker) noexcept {}

  /** When the image and tile sizes are known (after the tile array exists). */
  virtual void SetSize([[maybe_unused]] unsigned width,
                       [[maybe_unused]] unsigned height,
                       [[maybe_unused]] unsigned tile_width,
                       [[maybe_unused]] unsigned tile_height,
                       [[maybe_unused]] unsigned tiles_across,
                       [[maybe_unused]] unsigned tiles_down) noexcept {}

  /**
   * For every comment marker segment.
   *
   * @param data the bytes (not NUL-terminated), null when there are none
   */
  virtual void ProcessComment([[maybe_unused]] const char *data,
                              [[maybe_unused]] std::size_t length) noexcept {}

  /** For every tile-part header, with its tile index. */
  virtual void SetTilePart([[maybe_unused]] unsigned index) noexcept {}

  /**
   * Once per component of a completely decoded tile, with the extent of
   * the tile component on its sample grid.
   */
  virtual void PutTileData([[maybe_unused]] unsigned index,
                           [[maybe_unused]] unsigned x0,
                           [[maybe_unused]] unsigned y0,
                           [[maybe_unused]] unsigned x1,
                           [[maybe_unused]] unsigned y1,
                           [[maybe_unused]] const SampleMatrix &samples) noexcept {}
};
