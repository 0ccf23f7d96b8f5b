#pragma once

#include <cstddef>
#include <span>

#include "Foundation/OS/Path.hpp"

/**
 * A C-runtime file descriptor (not owned: Close() releases it).
 */
class FileDescriptor {
  int fd = -1;

public:
  FileDescriptor() noexcept = default;
  explicit constexpr FileDescriptor(int _fd) noexcept :fd(_fd) {}

  constexpr int Get() const noexcept {
    return fd;
  }

  constexpr bool IsDefined() const noexcept {
    return fd >= 0;
  }

  /** gives the descriptor away (for an owner such as zziplib) */
  int Steal() noexcept {
    int result = fd;
    fd = -1;
    return result;
  }

  /**
   * Opens an existing file read-only.
   *
   * @return false on failure (errno is set)
   */
  bool OpenReadOnly(Path path) noexcept;

  void Close() noexcept;

  /**
   * Reads until the whole span is filled.
   *
   * @throws std::runtime_error "Unexpected end of file",
   * std::system_error "Failed to read"
   */
  void FullRead(std::span<std::byte> dest) const;

  /**
   * Writes every byte.
   *
   * @throws std::system_error or std::runtime_error "Failed to write"
   */
  void FullWrite(std::span<const std::byte> src) const;
};
