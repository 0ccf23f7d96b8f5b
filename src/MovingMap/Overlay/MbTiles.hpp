#pragma once

#include "MovingMap/MapOverlay.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "MovingMap/Overlay/Sqlite.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/OS/Path.hpp"

#include <compare>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

/** A tile of an MBTiles file: rows counted from the south. */
struct MbTilesTileKey {
  std::int32_t zoom, x, y;

  constexpr auto operator<=>(const MbTilesTileKey &) const noexcept = default;
};

/** The tile (rows from the south) holding @p p at @p zoom (up to 30). */
[[gnu::const]] MbTilesTileKey
LonLatToTmsTile(GeoPoint p, unsigned zoom) noexcept;

/** The corners of an MBTiles tile. */
[[gnu::pure]] GeoQuadrilateral
TmsTileToGeoQuadrilateral(const MbTilesTileKey &key) noexcept;

/**
 * One open MBTiles file: its metadata and its tiles, read under one
 * mutex (the weather value lookup reads the same file through it).
 */
class MbTilesReader {
  mutable std::mutex mutex;
  SqliteDatabase db;
  char format[32] = "";
  GeoBounds bounds = GeoBounds::Invalid();
  unsigned min_zoom = 0, max_zoom = 0;

public:
  /** Opens read-only and reads the metadata and the zoom range.
      @throws std::runtime_error */
  explicit MbTilesReader(Path path);

  std::mutex &GetMutex() const noexcept { return mutex; }

  const char *GetFormat() const noexcept { return format; }
  /** Invalid when the file gives none (or a malformed one). */
  const GeoBounds &GetBounds() const noexcept { return bounds; }
  unsigned GetMinZoom() const noexcept { return min_zoom; }
  unsigned GetMaxZoom() const noexcept { return max_zoom; }

  /** The caller holds GetMutex(). @throws std::runtime_error */
  bool HasTile(const MbTilesTileKey &key);
  bool LockedHasTile(const MbTilesTileKey &key);

  /**
   * Decodes the tile's PNG; the caller holds GetMutex().
   * @throws std::runtime_error "MBTiles tile not found", "Failed to
   * decode MBTiles tile image" or the decoder's error
   */
  UncompressedImage ReadTileImage(const MbTilesTileKey &key);

  /** ReadTileImage() and the upload, under the mutex (GL context). */
  Bitmap LoadTileBitmap(const MbTilesTileKey &key);
};

/**
 * An MBTiles file over the moving map: for the visible area it picks a
 * zoom within the file's range, fetches the tiles once and draws them.
 * A frame that would need more than kMaxTilesPerFrame tiles (a map
 * zoomed out far below the file's lowest zoom) draws nothing, and the
 * cache keeps at most kMaxCachedTiles pictures, least recently drawn
 * first out: the reads and decodes run on the UI thread.
 */
class MbTilesOverlay : public MapOverlay {
public:
  static constexpr unsigned kMaxTilesPerFrame = 256;
  static constexpr unsigned kMaxCachedTiles = 384;

private:
  MbTilesReader reader;
  std::string label;
  unsigned current_zoom;

  struct Entry {
    /* empty: the tile is missing or unusable, not asked for again at
       this zoom */
    std::optional<MapOverlayBitmap> bitmap;
    std::uint32_t last_drawn;
  };

  std::map<MbTilesTileKey, Entry> tiles;
  std::size_t loaded_count = 0;
  std::uint32_t frame = 0;
  std::uint64_t query_count = 0;

public:
  /** @throws std::runtime_error when the file cannot be opened */
  MbTilesOverlay(Path path, std::string _label);

  MbTilesReader &GetReader() noexcept { return reader; }
  const MbTilesReader &GetReader() const noexcept { return reader; }

  /** The map's web-map zoom, rounded, within the file's range. */
  [[gnu::pure]] unsigned GetZoom(const WindowProjection &projection) const noexcept;

  unsigned GetCurrentZoom() const noexcept { return current_zoom; }
  std::size_t GetCachedTileCount() const noexcept { return tiles.size(); }
  std::size_t GetLoadedTileCount() const noexcept { return loaded_count; }
  /** Tiles looked up in the file so far. */
  std::uint64_t GetQueryCount() const noexcept { return query_count; }

  /* MapOverlay */
  const char *GetLabel() const noexcept override { return label.c_str(); }
  bool IsInside(GeoPoint p) const noexcept override;
  void Draw(Canvas &canvas, const WindowProjection &projection) noexcept override;

private:
  Entry &Fetch(const MbTilesTileKey &key) noexcept;
  void TrimCache() noexcept;
};
