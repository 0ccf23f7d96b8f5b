#pragma once

#include "Foundation/OS/Path.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

/**
 * The plain file access under the ".cupx" readers: a read-only file
 * descriptor read at absolute positions.
 */
class CupxFile {
  int fd = -1;

public:
  CupxFile() noexcept = default;

  /**
   * @throws std::system_error "Failed to open '{}'"
   */
  static CupxFile Open(Path path);

  /** Never raises: the result is not open on failure. */
  static CupxFile TryOpen(Path path) noexcept;

  ~CupxFile() noexcept;

  CupxFile(CupxFile &&src) noexcept :fd(src.fd) {
    src.fd = -1;
  }

  CupxFile &operator=(CupxFile &&src) noexcept;

  bool IsOpen() const noexcept {
    return fd >= 0;
  }

  /** the size in bytes; -1 on failure */
  int64_t GetSize() const noexcept;

  /** Reads exactly dest.size() bytes at @p offset; false on a short
      read or an error. */
  bool ReadAt(int64_t offset, std::span<std::byte> dest) const noexcept;

  void Close() noexcept;
};
