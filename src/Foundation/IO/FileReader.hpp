#pragma once

#include "Reader.hpp"

#include <sys/types.h>

#include "Foundation/OS/Path.hpp"

/**
 * Reads a file of the file system; one system call per Read().
 */
class FileReader final : public Reader {
  int fd;

public:
  /**
   * Opens an existing regular file for reading.
   *
   * @throws std::system_error "Failed to open {}"
   */
  explicit FileReader(Path path);
  ~FileReader() noexcept override;

  uint64_t GetSize() const noexcept override;

  /**
   * @throws std::system_error "Failed to read from file"
   */
  std::size_t Read(std::span<std::byte> dest) override;

  /**
   * Moves to an absolute position.
   *
   * @throws std::system_error "Failed to seek"
   */
  void Seek(off_t offset);

  /**
   * Moves relative to the current position.
   *
   * @throws std::system_error "Failed to seek"
   */
  void Skip(off_t offset);
};
