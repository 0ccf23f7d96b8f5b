#pragma once

#include "Reader.hpp"

#include <algorithm>
#include <cstring>

/**
 * Reads a block of memory that the caller owns.
 */
class MemoryReader final : public Reader {
  const std::byte *data;
  std::size_t remaining;

public:
  MemoryReader(const void *_data, std::size_t size) noexcept
    :data(static_cast<const std::byte *>(_data)), remaining(size) {}

  explicit MemoryReader(std::span<const std::byte> src) noexcept
    :MemoryReader(src.data(), src.size()) {}

  /* the interface's "unknown", although the length is known: callers treat
     every reader alike */
  uint64_t GetSize() const noexcept override {
    return 0;
  }

  std::size_t Read(std::span<std::byte> dest) noexcept override {
    const std::size_t n = std::min(dest.size(), remaining);
    if (n > 0) {
      std::memcpy(dest.data(), data, n);
      data += n;
      remaining -= n;
    }
    return n;
  }
};
