#include "OpenTerrain.hpp"

std::unique_ptr<RasterTerrain>
OpenTerrain(Path cache_directory, Path map_path, OperationEnvironment &env,
            RasterTerrain::TileDecoder decoder)
{
  auto terrain = std::make_unique<RasterTerrain>(ZipArchive{map_path},
                                                 std::move(decoder));
  terrain->LoadTerrainFromMapFile(cache_directory, map_path, env);
  return terrain;
}
