#pragma once

#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CurlGlobal;
class OperationEnvironment;
class GeoBounds;
struct GeoPoint;

namespace OPERA {

/** One resolution level (image file directory) of the composite. */
struct CompositeLevel {
  std::uint32_t width = 0, height = 0;
  std::uint32_t tile_width = 0, tile_length = 0;
  std::uint32_t samples_per_pixel = 1;
  /** metres per pixel */
  double scale = 0;
  /** projected upper-left corner of pixel (0, 0), metres */
  double origin_x = 0, origin_y = 0;
  std::vector<std::uint32_t> tile_offsets, tile_byte_counts;

  bool IsValid() const noexcept {
    return width > 0 && height > 0 && tile_width > 0 && tile_length > 0 &&
      scale > 0 && !tile_offsets.empty() &&
      tile_offsets.size() == tile_byte_counts.size();
  }

  std::uint32_t TilesAcross() const noexcept {
    return (width + tile_width - 1) / tile_width;
  }
};

/** What the first bytes of the file say. */
struct CompositeHeader {
  std::vector<CompositeLevel> levels;
  bool big_endian = false;
};

/** The bytes of the header that are fetched and parsed. */
constexpr std::size_t HEADER_SIZE = 16384;

/** A decoded tile may not hold more samples than this. */
constexpr std::size_t MAX_TILE_SAMPLES = 4194304;

/** The number of reflectivity colour levels. */
constexpr unsigned N_LEVELS = 15;

/**
 * Parses the TIFF header in @p data (the first HEADER_SIZE bytes of
 * the file).  Throws std::runtime_error with the user's message.
 */
CompositeHeader
ParseCompositeHeader(std::span<const std::byte> data);

/** The colour level of a reflectivity in dBZ; -1 for no echo. */
int
ClassifyReflectivity(float dbz) noexcept;

/** The RGB colour of a level (levels above 14 take level 14's). */
std::uint32_t
LevelColour(int level) noexcept;

struct ProjectedPoint {
  double x, y;
};

/** The composite's Lambert azimuthal equal-area projection. */
ProjectedPoint
Project(double latitude_deg, double longitude_deg) noexcept;

/**
 * The composite time for @p now: 7 minutes back, the minute rounded
 * down to a multiple of 5, seconds 0.  Nothing for a clock that is not
 * plausible.
 */
std::optional<std::chrono::system_clock::time_point>
GetCompositeTime(std::chrono::system_clock::time_point now) noexcept;

/** The file of the composite time for @p now below @p base_url
    (the object store and "/openradar-24h"); empty without a time. */
std::string
GetCompositeURL(std::string_view base_url,
                std::chrono::system_clock::time_point now);

class RadarComposite {
public:
  struct SourceTile {
    std::uint32_t level, tile;
    /** one class per pixel, row by row; -1 no echo */
    std::vector<std::int8_t> classes;
  };

  static constexpr std::size_t MAX_SOURCE_TILES = 16;
  static constexpr std::size_t MAX_LEVELS = 32;

  std::string url;
  std::vector<CompositeLevel> levels;
  bool big_endian = false;
  std::vector<SourceTile> source_tiles;

  bool IsValid() const noexcept {
    return !levels.empty() && levels.front().IsValid();
  }

  void Clear() noexcept {
    url.clear();
    levels.clear();
    big_endian = false;
    source_tiles.clear();
  }

  const SourceTile *FindTile(unsigned level, unsigned tile) const noexcept;

  /** The level for @p bounds drawn on @p pixels pixels. */
  unsigned ChooseLevel(const GeoBounds &bounds, unsigned pixels) const noexcept;

  /** The tiles of @p level that cover @p bounds, row by row. */
  std::vector<unsigned> CoveringTiles(unsigned level,
                                      const GeoBounds &bounds) const noexcept;

  /**
   * Classifies the inflated samples of a tile and stores it, dropping
   * the oldest beyond MAX_SOURCE_TILES.  Throws "Damaged radar image"
   * for a short or broken Deflate stream.
   */
  void AddTile(unsigned level, unsigned tile,
               std::span<const std::byte> deflated);

  /**
   * Writes the picture of @p bounds from the held tiles of @p level as
   * an RGBA PNG into @p path; true when a pixel shows an echo.  Nothing
   * is written without a held tile.
   */
  bool Render(unsigned level, const GeoBounds &bounds,
              unsigned width, unsigned height, Path path) const;

  /** The RGBA pixels of Render(), row by row; empty without a held
      tile. */
  std::vector<std::uint8_t> RenderPixels(unsigned level,
                                         const GeoBounds &bounds,
                                         unsigned width, unsigned height,
                                         bool &any_echo) const;
};

/**
 * Checks a tile before its fetch: the level and tile exist and the
 * byte count is no more than Deflate can need for the largest allowed
 * tile.  Throws "Unusable radar image".
 */
void
CheckTileRequest(const RadarComposite &composite,
                 unsigned level, unsigned tile);

/** Makes @p composite hold the header of @p url (once per URL). */
Co::Task<void>
CoLoadHeader(CurlGlobal &curl, RadarComposite &composite, std::string url);

/** Makes @p composite hold one tile, fetched by a range request. */
Co::Task<void>
CoLoadTile(CurlGlobal &curl, RadarComposite &composite,
           unsigned level, unsigned tile);

/**
 * Draws the radar picture of @p bounds at @p width x @p height into
 * "area.png" of the "opera" cache directory with a composite of its own,
 * fetching the header and the covering tiles of the composite for
 * @p now below @p base_url.  Progress counts the tiles.
 */
Co::Task<AllocatedPath>
CoRenderArea(CurlGlobal &curl, GeoBounds bounds,
             unsigned width, unsigned height,
             std::string base_url, std::chrono::system_clock::time_point now,
             OperationEnvironment &env);

/** An RGBA PNG (8 bits per channel, one IDAT) of @p rgba. */
std::string
EncodePNG(std::span<const std::uint8_t> rgba,
          unsigned width, unsigned height);

} // namespace OPERA
