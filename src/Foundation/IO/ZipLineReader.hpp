#pragma once

#include "ZipReader.hpp"
#include "BufferedLineReader.hpp"

/**
 * Reads the lines of a ZIP archive member.
 */
class ZipLineReaderA : protected WithZipReader, public BufferedLineReader {
public:
  /**
   * @throws std::runtime_error "Failed to open '%s' from ZIP file"
   */
  ZipLineReaderA(const ZipArchive &archive, const char *path);
};
