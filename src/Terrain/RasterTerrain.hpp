#pragma once

#include "RasterHeightMap.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include <functional>
#include <mutex>
#include <shared_mutex>

class TerrainTileLoader;

/**
 * The loaded terrain: the map file (kept open, because tiles are decoded
 * from it again and again) and the raster with its reader/writer lock.
 * Height queries hold the lock shared; tile updates hold it exclusively
 * only while polling for work and while copying a decoded tile.
 */
class RasterTerrain {
public:
  /** the member of the map file holding the raster */
  static constexpr const char *ENTRY_NAME = "terrain.jp2";

  /** the name of the cache file in the cache directory */
  static constexpr const char *CACHE_NAME = "terrain";

  /** decodes the raster with the loader as the callback target */
  using TileDecoder = std::function<void(TerrainTileLoader &loader)>;

private:
  ZipArchive archive;

  mutable std::shared_mutex mutex;

  RasterHeightMap map;

  /** one tile pass at a time */
  std::mutex update_mutex;

  TileDecoder decode_tiles;

public:
  /** An empty raster over the map file; tiles are decoded from ENTRY_NAME. */
  explicit RasterTerrain(ZipArchive &&_archive);

  RasterTerrain(const RasterTerrain &) = delete;
  RasterTerrain &operator=(const RasterTerrain &) = delete;

  const ZipArchive &GetArchive() const noexcept {
    return archive;
  }

  /** Replaces the decoding step of tile updates. */
  void SetTileDecoder(TileDecoder _decoder) noexcept {
    decode_tiles = std::move(_decoder);
  }

  std::shared_mutex &GetMutex() const noexcept {
    return mutex;
  }

  /**
   * The raster without the lock: for loading before the terrain is
   * shared, and for callers that hold the lock.
   */
  RasterHeightMap &GetMap() noexcept {
    return map;
  }

  const RasterHeightMap &GetMap() const noexcept {
    return map;
  }

  /** The raster under the shared lock, for a series of queries. */
  class Lease {
    std::shared_lock<std::shared_mutex> lock;
    const RasterHeightMap &map;

  public:
    explicit Lease(const RasterTerrain &terrain)
      :lock(terrain.mutex), map(terrain.map) {}

    const RasterHeightMap &operator*() const noexcept {
      return map;
    }

    const RasterHeightMap *operator->() const noexcept {
      return &map;
    }
  };

  bool IsDefined() const noexcept {
    return map.IsDefined();
  }

  const GeoBounds &GetBounds() const noexcept {
    return map.GetBounds();
  }

  /** the height at whole-pixel resolution, read under the shared lock */
  TerrainHeight GetTerrainHeight(const GeoPoint &location) const noexcept {
    const std::shared_lock lock{mutex};
    return map.GetHeight(location);
  }

  /**
   * Loads the tiles around a location, at most 16 per call.  Errors are
   * logged ("Failed to update terrain tiles").
   *
   * @param radius in metres
   * @return true when more tiles are missing (call again)
   */
  bool UpdateTiles(const GeoPoint &location, double radius) noexcept;

  /**
   * Fills the raster from the cache file when it is current for the map
   * file (not yet shared: no lock).
   *
   * @return false when there is no current cache file
   * @throws std::runtime_error when the cache file is malformed (the
   * raster is then reset)
   */
  bool LoadCache(Path cache_directory, Path map_path);

  /**
   * Writes the cache file.
   *
   * @throws std::runtime_error
   */
  void SaveCache(Path cache_directory, Path map_path) const;
};
