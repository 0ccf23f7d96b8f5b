#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class ZipArchive;
struct ZipEntry;

/**
 * Random-access reads of a map-file entry (or a plain file) through a
 * small read-ahead window: shape files are read in many small pieces
 * (record bounds, index entries, attribute records, tree nodes), mostly
 * in ascending order, and each read of the entry costs a system call or
 * a decompression step.  Failures are return values.
 */
class ShapeStream {
  ZipEntry *entry = nullptr;

  std::unique_ptr<std::byte[]> window;
  std::size_t capacity = 0;

  /* what the window holds */
  int64_t window_offset = 0;
  std::size_t window_size = 0;

  int64_t size = 0;

public:
  ShapeStream() noexcept = default;
  ~ShapeStream() noexcept { Close(); }

  ShapeStream(const ShapeStream &) = delete;
  ShapeStream &operator=(const ShapeStream &) = delete;

  /**
   * @param capacity the size of the read-ahead window
   * @return false when the entry cannot be opened
   */
  bool Open(const ZipArchive *archive, const char *name,
            std::size_t capacity) noexcept;

  void Close() noexcept;

  bool IsOpen() const noexcept { return entry != nullptr; }

  /** The size of the entry in bytes. */
  int64_t GetSize() const noexcept { return size; }

  /** Reads exactly @p n bytes at @p offset. */
  bool ReadAt(int64_t offset, void *dest, std::size_t n) noexcept;

  /** Reads up to @p n bytes at @p offset; the number read. */
  std::size_t ReadSomeAt(int64_t offset, void *dest, std::size_t n) noexcept;

private:
  /** Reads directly from the entry, bypassing the window. */
  std::size_t ReadDirect(int64_t offset, void *dest, std::size_t n) noexcept;
};
