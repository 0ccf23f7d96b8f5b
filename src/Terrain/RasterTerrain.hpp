#pragma once

#include "RasterHeightMap.hpp"
#include "LoadTerrainOverview.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include <functional>
#include <mutex>
#include <shared_mutex>

class TerrainTileLoader;
class OperationEnvironment;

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

  /** the member of the map file holding the raster's world file */
  static constexpr const char *WORLD_FILE_NAME = "terrain.j2w";

  /** decodes the raster with the loader as the callback target */
  using TileDecoder = TerrainDecoder;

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

  /**
   * The same with another decoding step for the full pass and the tile
   * updates (an empty one means the map-file member).
   */
  RasterTerrain(ZipArchive &&_archive, TileDecoder _decoder);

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
   * @return false when there is no current cache file, or one of
   * another version
   * @throws std::runtime_error when the cache file is malformed (the
   * raster is then reset)
   */
  bool LoadCache(Path cache_directory, Path map_path);

  /**
   * Fills the raster (not yet shared: no lock): from the cache file when
   * it is current, else by the full pass, after which the cache file is
   * written.  Failures of the cache file are only logged ("Failed to load
   * terrain cache", "Failed to save terrain cache").
   *
   * @param cache_directory where the cache file lies; null for none
   * @param map_path the map file, whose stamp the cache file must carry
   * @throws std::runtime_error the errors of the full pass (the raster is
   * then reset)
   */
  void LoadTerrainFromMapFile(Path cache_directory, Path map_path,
                              OperationEnvironment &env);

  /**
   * Writes the cache file.
   *
   * @throws std::runtime_error
   */
  void SaveCache(Path cache_directory, Path map_path) const;
};
