#pragma once

#include "MovingMap/MapWindow.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/Hook.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CurlGlobal;
namespace UI { template<typename T> class CoInjectFunction; }

/** A web-map tile server. */
struct BaseMapTileSource {
  /** the tile address with "{z}", "{x}" and "{y}" */
  std::string url_template;
  /** the cache subdirectory */
  const char *name;
  /** the tile data's attribution */
  const char *label;
  int min_zoom, max_zoom;
};

/** The OpenStreetMap standard tiles at @p url_template (the setting). */
[[gnu::pure]] BaseMapTileSource
MakeOsmTileSource(std::string url_template);

/** The production tile server's address. */
inline constexpr const char *kDefaultTileServer =
  "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

namespace BaseMap {

/**
 * The program's name and full version for the tile requests' user
 * agent ("Zeplor v…"); the shell installs its own version.
 */
inline Hook<const char *()> user_agent{[]{ return "Zeplor v1.0"; }};

/** zoom in bits 58..63, x in 29..57, y (from the north) in 0..28 */
using TileKey = std::uint64_t;

constexpr TileKey
MakeTileKey(unsigned zoom, std::uint32_t x, std::uint32_t y) noexcept
{
  return (TileKey(zoom) << 58) | (TileKey(x & 0x1fffffff) << 29) |
    TileKey(y & 0x1fffffff);
}

constexpr unsigned GetZoom(TileKey k) noexcept { return unsigned(k >> 58); }
constexpr std::uint32_t GetX(TileKey k) noexcept {
  return std::uint32_t((k >> 29) & 0x1fffffff);
}
constexpr std::uint32_t GetY(TileKey k) noexcept {
  return std::uint32_t(k & 0x1fffffff);
}

/** The tile column of a longitude (radians), within 0..2^zoom − 1. */
[[gnu::const]] std::uint32_t
LongitudeToTileX(double longitude, unsigned zoom) noexcept;

/** The tile row (from the north) of a latitude (radians). */
[[gnu::const]] std::uint32_t
LatitudeToTileY(double latitude, unsigned zoom) noexcept;

/** The tiles of one frame, nearest the centre first. */
struct TileGrid {
  unsigned zoom;
  /** columns and rows; empty when more than 256 tiles would be needed */
  unsigned width, height;
  std::vector<TileKey> keys;
};

/**
 * The tiles covering @p bounds at the projection's web-map zoom
 * @p web_zoom (rounded, within the source's range), sorted by their
 * distance from the grid's centre, then key.
 */
[[gnu::pure]] TileGrid
GetTileGrid(const GeoBounds &bounds, double web_zoom,
            const BaseMapTileSource &source);

/** The url of a tile: the template's "{z}", "{x}", "{y}" filled in. */
[[gnu::pure]] std::string
FormatTileUrl(std::string_view url_template, TileKey key);

/**
 * Downloads @p url into @p path through a temporary file (nothing is
 * left on failure); a body over 2 MiB fails with "Tile is too large".
 * @return true for status 200, false for any other status
 */
Co::Task<bool>
CoDownloadTile(CurlGlobal &curl, std::string url, AllocatedPath path);

/**
 * The street-map background: tiles of the visible area downloaded on
 * the I/O thread into the cache, loaded from there (at most 6 files a
 * frame), kept in memory (128), lower zooms drawn for missing tiles.
 * Everything but the downloads runs on the UI thread.
 */
class TileLayer final : public MapTileLayer {
public:
  static constexpr unsigned kMaxTilesPerFrame = 256;
  static constexpr unsigned kLoadsPerFrame = 6;
  static constexpr unsigned kMaxCachedTiles = 128;
  static constexpr unsigned kMaxRunning = 2;
  /** seconds a failed tile is not tried again */
  static constexpr double kBlockTime = 600;

  using Clock = std::function<double()>;

private:
  BaseMapTileSource source;
  CurlGlobal &curl;
  AllocatedPath cache_path;
  std::function<void()> on_loaded;

  struct Tile {
    MapOverlayBitmap bitmap;
    std::uint32_t last_drawn;
  };

  std::map<TileKey, Tile> tiles;
  std::deque<TileKey> queue;

  using Download = UI::CoInjectFunction<bool>;
  std::map<TileKey, std::unique_ptr<Download>> running;
  /* finished downloads, destroyed outside their own callbacks */
  std::vector<std::unique_ptr<Download>> finished;

  std::map<TileKey, double> failed;

  std::uint32_t frame = 0;
  double last_draw = 0;
  double last_error_log = -1e9;

  Clock clock;

public:
  /** The cache is the subdirectory of the source's name in the cache
      directory (created). */
  TileLayer(BaseMapTileSource _source, CurlGlobal &_curl,
            std::function<void()> _on_loaded);

  /** The same with the cache in @p _cache_path (created). */
  TileLayer(BaseMapTileSource _source, CurlGlobal &_curl,
            std::function<void()> _on_loaded, AllocatedPath _cache_path);

  ~TileLayer() noexcept override;

  /** Seconds since the epoch; the real clock by default. */
  void SetClock(Clock _clock) noexcept { clock = std::move(_clock); }

  [[gnu::pure]] AllocatedPath GetTilePath(TileKey key) const;
  Path GetCachePath() const noexcept { return cache_path; }

  std::size_t GetCachedTileCount() const noexcept { return tiles.size(); }
  std::size_t GetQueueSize() const noexcept { return queue.size(); }
  std::size_t GetRunningCount() const noexcept { return running.size(); }
  bool IsCached(TileKey key) const noexcept { return tiles.contains(key); }
  bool IsDownloading(TileKey key) const noexcept { return running.contains(key); }
  /** Until when a failed tile is blocked. */
  [[gnu::pure]] std::optional<double> GetBlockedUntil(TileKey key) const noexcept;

  /* MapOverlay */
  const char *GetLabel() const noexcept override { return source.label; }
  bool IsInside(GeoPoint) const noexcept override { return true; }
  void Draw(Canvas &canvas, const WindowProjection &projection) override;

private:
  double Now() const noexcept { return clock(); }

  /** The tile from memory or, within @p budget, from the cache; sets
      @p waiting when its cache file must wait for a later frame. */
  MapOverlayBitmap *GetTile(TileKey key, unsigned &budget,
                            bool &waiting) noexcept;
  void EnqueueDownload(TileKey key) noexcept;
  void StartDownloads() noexcept;
  void OnDownloadFinished(TileKey key, bool success) noexcept;
  void TrimCache() noexcept;
};

} // namespace BaseMap
