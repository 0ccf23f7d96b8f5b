#pragma once

#include "Weather/GeoBitmap.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

/**
 * Which SkySight live tiles cover the visible map, which of them the
 * cache holds, and what to draw while the rest is downloaded: pure
 * planning, the client installs and requests.
 */
namespace SkySight {

/** The live tiles come in steps of ten minutes. */
constexpr std::int64_t LIVE_TILE_STEP = 600;

/** At most this many tiles (5 x 5 around the centre). */
constexpr unsigned MAX_LIVE_TILES = 25;

/**
 * The zoom of the tiles for the map's web-map zoom @p map_zoom (already
 * rounded): clamped to the layer's range (one finer while the maximum
 * is below 20), then one coarser unless that leaves the range.
 */
[[gnu::const]] unsigned
GetLiveTileZoom(unsigned map_zoom, unsigned min_zoom,
                unsigned max_zoom) noexcept;

/** The tile of the same area @p levels zoom levels coarser. */
[[gnu::pure]] constexpr GeoBitmap::TileData
GetAncestorTile(const GeoBitmap::TileData &tile, unsigned levels) noexcept
{
  return {std::uint16_t(tile.zoom - levels), tile.x >> levels,
          tile.y >> levels};
}

/**
 * The tiles around @p centre (5 x 5, columns wrapping, rows outside
 * the grid left out) that overlap @p visible and, when given, the
 * region; nearest first, enumeration order among equals.
 */
std::vector<GeoBitmap::TileData>
CollectLiveTileTargets(const GeoBitmap::TileData &centre,
                       const GeoBounds &visible,
                       const std::optional<GeoBounds> &region);

/** The time to draw from the tile counts of the tile time and the two
    steps before it; 0 when none has any. */
[[gnu::const]] std::int64_t
ChooseLiveDisplayTime(std::int64_t t0, unsigned count0, unsigned count1,
                      unsigned count2) noexcept;

/**
 * Computes each tile file's path and whether it exists once per
 * update.
 */
class LiveTileMemo {
public:
  using MakePath =
    std::function<AllocatedPath(const GeoBitmap::TileData &, std::int64_t)>;
  using FileExists = std::function<bool(Path)>;

  struct Entry {
    AllocatedPath path;
    std::int64_t time;
    bool exists;
  };

private:
  MakePath make_path;
  FileExists exists;
  std::map<std::tuple<unsigned, std::uint32_t, std::uint32_t, std::int64_t>,
           Entry> entries;

public:
  LiveTileMemo(MakePath _make_path, FileExists _exists) noexcept
    :make_path(std::move(_make_path)), exists(std::move(_exists)) {}

  const Entry &Lookup(const GeoBitmap::TileData &tile, std::int64_t time);

  bool Exists(const GeoBitmap::TileData &tile, std::int64_t time) {
    return Lookup(tile, time).exists;
  }

  /** The nearest coarser tile down to @p min_zoom whose file exists at
      @p time; none when there is none. */
  const Entry *FindAncestor(const GeoBitmap::TileData &tile,
                            unsigned min_zoom, std::int64_t time,
                            GeoBitmap::TileData &found);
};

/** What a map slot shows of a live tile layer. */
struct InstalledLiveTile {
  GeoBitmap::TileData tile;
  std::int64_t time = 0;
  /** the file shown; empty for an empty slot */
  AllocatedPath path;
};

struct LiveDisplayTile {
  GeoBitmap::TileData tile;
  std::int64_t time;
  AllocatedPath path;
};

struct LiveTilePlan {
  /** the target tiles, nearest first, and whether each is cached at
      the tile time */
  std::vector<GeoBitmap::TileData> targets;
  std::vector<bool> cached;

  /** 0 when nothing can be shown */
  std::int64_t display_time = 0;

  /** coarser fallbacks first (drawn beneath), then the exact tiles,
      then finer tiles kept on screen; never a tile and time twice */
  std::vector<LiveDisplayTile> display;

  /** every target is cached at the tile time */
  bool complete = false;
};

/**
 * Plans one update: the targets' cache state at @p tile_time, the time
 * to display and the list to install.  @p installed are the slots of
 * the layer as they are now.
 */
LiveTilePlan
PlanLiveTiles(std::vector<GeoBitmap::TileData> targets,
              std::int64_t tile_time, unsigned min_zoom,
              const GeoBounds &visible,
              const std::vector<InstalledLiveTile> &installed,
              LiveTileMemo &memo);

} // namespace SkySight
