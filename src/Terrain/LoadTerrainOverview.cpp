#include "LoadTerrainOverview.hpp"
#include "LoadJPEG2000.hpp"
#include "RasterTileCache.hpp"
#include "TerrainTileLoader.hpp"
#include "Foundation/IO/WorldFile.hpp"

#include <shared_mutex>
#include <stdexcept>

/**
 * Bounds the height queries can use: valid, and not of zero width or
 * height (whose projection scale would be infinite).
 */
static bool
IsUsable(const GeoBounds &bounds) noexcept
{
  return bounds.IsValid() && bounds.GetWest() != bounds.GetEast() &&
    bounds.GetSouth() != bounds.GetNorth();
}

void
LoadTerrainOverview(const ZipArchive &archive, const char *name,
                    const char *world_file, RasterTileCache &cache,
                    bool load_all_tiles, OperationEnvironment &env)
{
  LoadTerrainOverview([&archive, name](TerrainTileLoader &loader) {
    LoadJPEG2000Tiles(loader, &archive, name);
  }, archive, world_file, cache, load_all_tiles, env);
}

void
LoadTerrainOverview(const TerrainDecoder &decode,
                    const ZipArchive &archive, const char *world_file,
                    RasterTileCache &cache, bool load_all_tiles,
                    OperationEnvironment &env)
{
  cache.Reset();

  /* the cache is not shared yet: a lock of its own */
  std::shared_mutex mutex;
  TerrainTileLoader loader(mutex, cache, true, load_all_tiles, env);

  try {
    decode(loader);

    if (IsUsable(cache.GetBounds()))
      return;

    if (world_file != nullptr) {
      const GeoBounds bounds = ReadWorldFile(archive, world_file,
                                             cache.GetWidth(),
                                             cache.GetHeight());
      if (IsUsable(bounds)) {
        cache.SetBounds(bounds);
        return;
      }
    }

    throw std::runtime_error("No bounds found");
  } catch (...) {
    cache.Reset();
    throw;
  }
}
