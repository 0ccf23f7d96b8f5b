#pragma once

#include "Reader.hpp"

class ZipArchive;
struct zzip_file;

/**
 * Reads one member of a ZIP archive.
 */
class ZipReader final : public Reader {
  struct zzip_file *file;

public:
  /**
   * Opens a member by its exact name (with its directory part).  Without
   * an archive, @p path is a plain file or a path that runs through a ZIP
   * file.
   *
   * @throws std::runtime_error "Failed to open '%s' from ZIP file"
   */
  ZipReader(const ZipArchive *archive, const char *path);

  ZipReader(const ZipArchive &archive, const char *path)
    :ZipReader(&archive, path) {}

  ~ZipReader() noexcept override;

  /** the member's uncompressed size; 0 if unknown */
  uint64_t GetSize() const noexcept override;

  /**
   * @throws std::runtime_error "Failed to read from ZIP file"
   */
  std::size_t Read(std::span<std::byte> dest) override;
};

/**
 * Holds a ZipReader so that a class deriving from it and then from a
 * reader user has the member open before the user is built.
 */
class WithZipReader {
protected:
  ZipReader zip_reader;

  WithZipReader(const ZipArchive &archive, const char *path)
    :zip_reader(archive, path) {}
};
