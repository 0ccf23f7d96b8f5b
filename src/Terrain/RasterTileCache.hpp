#pragma once

#include "RasterTile.hpp"
#include "Foundation/Geo/GeoBounds.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class SampleMatrix;
class BufferedReader;
class BufferedOutputStream;

/** Where a marker segment of the code stream lies (8 bytes, also on disk). */
struct MarkerSegmentInfo {
  static constexpr uint16_t NO_TILE = 0xffff;

  /** offset of the marker segment in the code stream */
  uint32_t file_offset;

  /** the tile whose tile-part starts here, or NO_TILE */
  uint16_t tile;

  /** how many further marker segments were merged into this entry */
  uint16_t count;

  constexpr bool IsTileSegment() const noexcept {
    return tile != NO_TILE;
  }
};

static_assert(sizeof(MarkerSegmentInfo) == 8);

/**
 * The first entry, in list order, whose offset is at least @p position;
 * null when there is none.
 */
[[gnu::pure]]
const MarkerSegmentInfo *
FindTileAtOrAfter(std::span<const MarkerSegmentInfo> segments,
                  uint32_t position) noexcept;

/**
 * The terrain raster as far as it is held in memory: a coarse overview
 * (one sample in 16 along each axis), the rectangle of every tile, an
 * index of the marker segments in the code stream, and up to 512 tiles
 * at full resolution around the point last polled.
 *
 * Not synchronised: the owner's reader/writer lock guards it.
 */
class RasterTileCache {
public:
  using MarkerSegmentInfo = ::MarkerSegmentInfo;

  /** loaded tiles kept */
  static constexpr unsigned MAX_LOADED_TILES = 512;

  /** length of the active list */
  static constexpr unsigned MAX_ACTIVE_TILES = 4096;

  /** tiles requested per pass */
  static constexpr unsigned MAX_REQUESTED_TILES = 16;

  static constexpr unsigned MAX_MARKER_SEGMENTS = 8192;

  /** tile indices are 16-bit, 0xffff meaning none */
  static constexpr unsigned MAX_TILES = 0xffff;

  /** one sample of the overview per this many pixels in each direction */
  static constexpr unsigned OVERVIEW_FACTOR = 16;

  /** the largest raster side: fine positions must fit in 32 bits */
  static constexpr unsigned MAX_SIZE = 1u << 23;

private:
  /** the last poll found more missing tiles than one pass loads */
  bool dirty = false;

  /** increased after every tile update */
  unsigned serial = 0;

  std::unique_ptr<RasterTile[]> tiles;
  unsigned tile_capacity = 0;
  unsigned n_tiles = 0;

  unsigned tile_columns = 0, tile_rows = 0;
  unsigned tile_width = 0, tile_height = 0;

  /* shifts for power-of-two tile sizes, else 0 */
  unsigned tile_width_shift = 0, tile_height_shift = 0;

  RasterBuffer overview;

  unsigned width = 0, height = 0;

  GeoBounds bounds = GeoBounds::Invalid();

  std::vector<MarkerSegmentInfo> segments;

  std::vector<uint16_t> active_tiles;

public:
  RasterTileCache() noexcept;
  ~RasterTileCache() noexcept;

  RasterTileCache(const RasterTileCache &) = delete;
  RasterTileCache &operator=(const RasterTileCache &) = delete;

  /**
   * Size 0, no segments, invalid bounds; the overview and the samples of
   * every tile are released.
   */
  void Reset() noexcept;

  /**
   * Stores the sizes, sizes the overview (filled with no data) and makes
   * every tile empty; the segment index and the bounds stay.
   *
   * @return false (changing nothing) when the tiling has more than 65535
   * tiles or does not cover the raster, or the raster is larger than
   * 2^23 pixels on a side
   * @throws std::bad_alloc
   */
  bool SetSize(unsigned width, unsigned height,
               unsigned tile_width, unsigned tile_height,
               unsigned tile_columns, unsigned tile_rows);

  /**
   * Bounds from two longitudes and two latitudes in degrees, each pair
   * in any order.
   */
  void SetBounds(double lon1, double lon2, double lat1, double lat2) noexcept;

  void SetBounds(const GeoBounds &_bounds) noexcept {
    bounds = _bounds;
  }

  const GeoBounds &GetBounds() const noexcept {
    return bounds;
  }

  /** are size and bounds known? */
  bool IsValid() const noexcept {
    return width > 0 && height > 0 && bounds.IsValid();
  }

  unsigned GetWidth() const noexcept { return width; }
  unsigned GetHeight() const noexcept { return height; }
  unsigned GetFineWidth() const noexcept { return width << 8; }
  unsigned GetFineHeight() const noexcept { return height << 8; }
  unsigned GetTileWidth() const noexcept { return tile_width; }
  unsigned GetTileHeight() const noexcept { return tile_height; }
  unsigned GetTileColumns() const noexcept { return tile_columns; }
  unsigned GetTileRows() const noexcept { return tile_rows; }
  unsigned GetTileCount() const noexcept { return n_tiles; }

  const RasterTile &GetTile(unsigned i) const noexcept {
    return tiles[i];
  }

  /** the tile of a pixel that lies inside the raster */
  unsigned GetTileIndex(unsigned x, unsigned y) const noexcept {
    const unsigned column = tile_width_shift > 0
      ? x >> tile_width_shift : x / tile_width;
    const unsigned row = tile_height_shift > 0
      ? y >> tile_height_shift : y / tile_height;
    return row * tile_columns + column;
  }

  const RasterTile &GetTileAt(unsigned x, unsigned y) const noexcept {
    return tiles[GetTileIndex(x, y)];
  }

  const RasterBuffer &GetOverview() const noexcept {
    return overview;
  }

  unsigned GetSerial() const noexcept {
    return serial;
  }

  bool IsDirty() const noexcept {
    return dirty;
  }

  std::span<const MarkerSegmentInfo> GetSegments() const noexcept {
    return segments;
  }

  std::span<const uint16_t> GetActiveTiles() const noexcept {
    return active_tiles;
  }

  /** the first segment whose offset is at or after @p position, or null */
  const MarkerSegmentInfo *FindMarkerSegment(uint32_t position) const noexcept {
    return FindTileAtOrAfter(segments, position);
  }

  /**
   * Notes a marker segment of the overview pass in the index: merges
   * tile-part header segments into the tile-part's entry and runs of
   * segments without tile into one entry.  Segments beyond the 8192nd
   * entry are not indexed.
   */
  void IndexMarkerSegment(uint32_t position, unsigned marker);

  /** The last entry, if it has no tile yet, starts tile-part of @p tile. */
  void SetTilePart(unsigned tile) noexcept;

  bool IsSegmentIndexFull() const noexcept {
    return segments.size() >= MAX_MARKER_SEGMENTS;
  }

  /**
   * Picks the tiles around pixel (x, y): the active list gets the tiles
   * within the radius and the loaded ones, the 512 nearest stay loaded,
   * and up to 16 missing ones are requested.
   *
   * @return whether any listed tile is missing
   */
  bool PollTiles(int x, int y, unsigned radius);

  /**
   * After a tile pass: a requested tile that did not arrive is made
   * empty (its heights come from the overview from now on) and logged.
   */
  void FinishTileUpdate() noexcept;

  /**
   * Stores the tile's rectangle and its samples into the overview (one
   * sample in 16, no averaging).
   */
  void PutOverviewTile(unsigned index, unsigned x0, unsigned y0,
                       unsigned x1, unsigned y1,
                       const SampleMatrix &samples) noexcept;

  /**
   * Copies decoded samples into a tile (truncated to 16 bits); parts of
   * the tile that the matrix does not cover get -32768.  Nothing happens
   * for an empty tile.
   *
   * @throws std::bad_alloc
   */
  void PutTileData(unsigned index, const SampleMatrix &samples);

  /** is the tile requested by the current update? */
  bool IsTileRequested(unsigned index) const noexcept {
    return index < n_tiles && tiles[index].IsRequested();
  }

  /** the sample at a pixel inside the raster, overview interpolated */
  TerrainHeight GetHeight(unsigned x, unsigned y) const noexcept {
    const RasterTile &tile = GetTileAt(x, y);
    if (tile.IsLoaded())
      return tile.GetHeight(x, y);

    return overview.GetInterpolated(x * OVERVIEW_FACTOR, y * OVERVIEW_FACTOR);
  }

  /**
   * Interpolated in a loaded tile at an absolute pixel; -32768 outside
   * the tile.  At the tile's last column or row the neighbours come from
   * the next tile while that one is loaded, so the heights (and the
   * shading drawn from them) run on smoothly across the border; only at
   * the edge of the loaded area does the sample stand in for them.
   */
  TerrainHeight InterpolateAtTileEdge(const RasterTile &tile, unsigned x,
                                      unsigned y, unsigned fx,
                                      unsigned fy) const noexcept;

  TerrainHeight InterpolateInTile(const RasterTile &tile, unsigned x,
                                  unsigned y, unsigned fx,
                                  unsigned fy) const noexcept {
    if (x + 1 < tile.GetEndX() && y + 1 < tile.GetEndY())
      return tile.GetInterpolatedHeight(x, y, fx, fy);
    return InterpolateAtTileEdge(tile, x, y, fx, fy);
  }

  /**
   * Interpolated at a fine position (1/256 pixel); -32768 outside the
   * raster.
   */
  TerrainHeight GetInterpolatedHeight(unsigned fine_x, unsigned fine_y) const noexcept {
    if (fine_x >= GetFineWidth() || fine_y >= GetFineHeight())
      return TerrainHeight::Invalid();

    const unsigned x = fine_x >> 8, y = fine_y >> 8;
    const RasterTile &tile = GetTileAt(x, y);
    if (tile.IsLoaded())
      return InterpolateInTile(tile, x, y, fine_x & 0xff, fine_y & 0xff);

    return overview.GetInterpolated(fine_x / OVERVIEW_FACTOR,
                                    fine_y / OVERVIEW_FACTOR);
  }

  /**
   * The nearest sample at a pixel inside the raster, from the tile when
   * it is loaded (@p loaded set) or else from the overview.
   */
  int16_t GetNearestSample(unsigned x, unsigned y, bool &loaded) const noexcept {
    const RasterTile &tile = GetTileAt(x, y);
    loaded = tile.IsLoaded();
    if (loaded) {
      const TerrainHeight h = tile.GetHeight(x, y);
      return h.GetValue();
    }

    return overview.GetClamped(x / OVERVIEW_FACTOR, y / OVERVIEW_FACTOR);
  }

  /**
   * Fills @p n samples along the fine-pixel segment from (ax, ay) to
   * (bx, by), both inside the raster.
   */
  void ScanLine(unsigned ax, unsigned ay, unsigned bx, unsigned by,
                TerrainHeight *buffer, unsigned n, bool interpolate) const noexcept;

  /**
   * Reads the content of a terrain cache file (after its stamp).
   *
   * @return false when the file was written by another version (the
   * cache is then empty)
   * @throws std::runtime_error on a malformed or short file (the cache
   * is then left in an unspecified state; reset it)
   */
  bool LoadCache(BufferedReader &reader);

  /**
   * @throws std::runtime_error "Terrain invalid" without valid bounds,
   * "Terrain too large for the cache" beyond what LoadCache() reads, or
   * the stream's error
   */
  void SaveCache(BufferedOutputStream &os) const;
};
