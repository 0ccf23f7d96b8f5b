#pragma once

#include "RasterTerrain.hpp"

#include <memory>

/**
 * Opens the map file and builds its terrain: from the cache file when it
 * is current, else by the full pass (writing the cache file).  Runs on
 * the loader's job thread; the result is not shared yet.
 *
 * @param cache_directory where the cache file lies; null for none
 * @param decoder the decoding step; empty for the map file's raster
 * @throws std::runtime_error the archive's error or those of the full
 * pass
 */
std::unique_ptr<RasterTerrain>
OpenTerrain(Path cache_directory, Path map_path, OperationEnvironment &env,
            RasterTerrain::TileDecoder decoder = {});
