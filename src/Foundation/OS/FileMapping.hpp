#pragma once

#include "Path.hpp"

#include <cstddef>
#include <span>

/**
 * A read-only mapping of a whole file, released with the object.  Files
 * above 1 GiB are refused ("File too large: {}"); an empty file cannot be
 * mapped ("Failed to map {}").  Throws on failure.
 */
class FileMapping {
  void *data_;
  std::size_t size_;

public:
  static constexpr std::size_t MAX_SIZE = std::size_t(1) << 30;

  explicit FileMapping(Path path);
  ~FileMapping() noexcept;

  FileMapping(const FileMapping &) = delete;
  FileMapping &operator=(const FileMapping &) = delete;

  const void *data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

  std::span<const std::byte> GetSpan() const noexcept {
    return {static_cast<const std::byte *>(data_), size_};
  }
};
