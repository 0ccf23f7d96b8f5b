#pragma once

#include <functional>

class ZipArchive;
class RasterTileCache;
class TerrainTileLoader;
class OperationEnvironment;

/**
 * One decoding pass over a JPEG 2000 raster with the loader as the
 * callback target; fails by throwing.  LoadJPEG2000Tiles() on a member
 * of the map file is the real one.
 */
using TerrainDecoder = std::function<void(TerrainTileLoader &loader)>;

/**
 * The full pass over a raster of the map file: resets the cache and
 * fills size, tiling, tile rectangles, segment index, overview and bounds
 * (from the raster's comment, else from the world file).  With
 * @p load_all_tiles the samples of every tile are kept as well.  On
 * failure the cache is reset.
 *
 * @param world_file the member holding the world file, or null
 * @throws std::runtime_error the decoding errors, "No bounds found"
 */
void
LoadTerrainOverview(const ZipArchive &archive, const char *name,
                    const char *world_file, RasterTileCache &cache,
                    bool load_all_tiles, OperationEnvironment &env);

/** The same with another decoding step in place of the map-file member. */
void
LoadTerrainOverview(const TerrainDecoder &decode,
                    const ZipArchive &archive, const char *world_file,
                    RasterTileCache &cache, bool load_all_tiles,
                    OperationEnvironment &env);
