#pragma once

#include "JPEG2000/TileWorkers.hpp"

class TerrainTileLoader;
class ZipArchive;

/**
 * Decodes the JPEG 2000 raster in a map-file member with @p loader as
 * the callback target: opens the member, checks the JP2 boxes in front
 * of the code stream and runs the decoder.  Without an archive,
 * @p name is a plain file.
 *
 * @param tile_threads worker threads that decode the tiles while the
 * code stream is read on (the loader's callbacks stay on this thread);
 * 0: all on this thread
 * @throws std::runtime_error "Failed to open '{}' from map file",
 * "jp2_box_get() failed", "Wrong JP magic", "FTYP box not found",
 * "JP2C box not found", "jpc_dec_create() failed",
 * "jpc_dec_decode() failed", or the loader's own failure
 */
void
LoadJPEG2000Tiles(TerrainTileLoader &loader, const ZipArchive *archive,
                  const char *name,
                  unsigned tile_threads = J2kDefaultTileThreads());
