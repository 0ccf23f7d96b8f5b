#pragma once

#include <cstddef>
#include <span>

/**
 * A byte sink.
 */
class OutputStream {
public:
  OutputStream() = default;
  OutputStream(const OutputStream &) = delete;
  OutputStream &operator=(const OutputStream &) = delete;

  virtual ~OutputStream() noexcept = default;

  /**
   * Writes all of @p src.
   *
   * @throws on error
   */
  virtual void Write(std::span<const std::byte> src) = 0;

  /**
   * Finishes the output (for a file: makes it visible).
   */
  virtual void Commit() {}
};
