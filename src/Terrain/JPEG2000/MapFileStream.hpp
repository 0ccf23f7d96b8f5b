#pragma once

#include "Stream.hpp"

class ZipArchive;

/**
 * Opens a member of the map file as a read-only decoder stream (open mode
 * read and binary, fully buffered) whose operations read, seek and close
 * the ZIP member.  Without an archive, @p name is a plain file.
 *
 * @throws std::runtime_error "Failed to open '{}' from map file",
 * "jas_stream_create() failed"
 */
UniqueJ2kStream
OpenMapFileStream(const ZipArchive *archive, const char *name);
