#include "RasterTerrain.hpp"
#include "FileCache.hpp"
#include "LoadJPEG2000.hpp"
#include "TerrainTileLoader.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

RasterTerrain::RasterTerrain(ZipArchive &&_archive)
  :RasterTerrain(std::move(_archive), {}) {}

RasterTerrain::RasterTerrain(ZipArchive &&_archive, TileDecoder _decoder)
  :archive(std::move(_archive)),
   decode_tiles(std::move(_decoder))
{
  if (!decode_tiles)
    decode_tiles = [this](TerrainTileLoader &loader) {
      LoadJPEG2000Tiles(loader, &archive, ENTRY_NAME);
    };

  map.GetTileCache().Reset();
}

void
RasterTerrain::LoadTerrainFromMapFile(Path cache_directory, Path map_path,
                                      OperationEnvironment &env)
{
  if (!cache_directory.IsNull()) {
    try {
      if (LoadCache(cache_directory, map_path))
        return;
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to load terrain cache");
    }
  }

  LoadTerrainOverview(decode_tiles, archive, WORLD_FILE_NAME,
                      map.GetTileCache(), false, env);
  map.UpdateProjection();

  if (!cache_directory.IsNull()) {
    try {
      SaveCache(cache_directory, map_path);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "Failed to save terrain cache");
    }
  }
}

bool
RasterTerrain::UpdateTiles(const GeoPoint &location, double radius) noexcept
{
  if (!map.GetBounds().IsValid())
    return false;

  const std::lock_guard update_lock{update_mutex};
  bool dirty = false;

  try {
    const RasterProjection &projection = map.GetProjection();
    const RasterLocation pixel = projection.ProjectFine(location) >> 8;
    const unsigned pixel_radius = projection.DistancePixelsFine(radius) >> 8;

    NullOperationEnvironment env;
    TerrainTileLoader loader(mutex, map.GetTileCache(), false, true, env);

    bool requested;
    {
      const std::unique_lock lock{mutex};
      requested = map.GetTileCache().PollTiles(pixel.x, pixel.y, pixel_radius);
      dirty = map.GetTileCache().IsDirty();
    }

    if (requested) {
      decode_tiles(loader);

      const std::unique_lock lock{mutex};
      map.GetTileCache().FinishTileUpdate();
    }
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to update terrain tiles");
  }

  return dirty;
}

bool
RasterTerrain::LoadCache(Path cache_directory, Path map_path)
{
  const FileCache cache{cache_directory};
  auto file = cache.Load(CACHE_NAME, map_path);
  if (file == nullptr)
    return false;

  BufferedReader reader{*file};
  return map.LoadCache(reader);
}

void
RasterTerrain::SaveCache(Path cache_directory, Path map_path) const
{
  const FileCache cache{cache_directory};
  auto file = cache.Create(CACHE_NAME, map_path);
  BufferedOutputStream os{*file};
  map.GetTileCache().SaveCache(os);
  os.Flush();
  file->Commit();
}
