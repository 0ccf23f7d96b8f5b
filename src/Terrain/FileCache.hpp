#pragma once

#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <memory>
#include <optional>

/**
 * Cache files made from a source file: each starts with a stamp of the
 * source (magic, last-write time in nanoseconds since 1970, size), so
 * that a changed source invalidates it.
 */
class FileCache {
  AllocatedPath directory;

public:
  struct Stamp {
    int64_t time;
    uint64_t size;

    constexpr bool operator==(const Stamp &) const noexcept = default;
  };

  explicit FileCache(Path _directory)
    :directory(_directory) {}

  /** the stamp of a file; none for a missing path or a directory */
  static std::optional<Stamp> GetStamp(Path path) noexcept;

  /**
   * Opens the cache file when it is current.  An out-of-date or broken
   * cache file is deleted.
   *
   * @return a reader positioned after the stamp, or null
   */
  std::unique_ptr<FileReader> Load(const char *name, Path source) const noexcept;

  /**
   * Starts a new cache file (written under a temporary name until the
   * caller commits it), positioned after the stamp.
   *
   * @throws std::runtime_error "Cannot access cached file" when the
   * source has no stamp, or the file layer's error
   */
  std::unique_ptr<FileOutputStream> Create(const char *name, Path source) const;
};
