#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/**
 * A source of bytes that is read in pieces.
 */
class Reader {
public:
  Reader() = default;
  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

  virtual ~Reader() noexcept = default;

  /**
   * Total size of the stream in bytes, or 0 when it is not known.
   */
  virtual uint64_t GetSize() const noexcept = 0;

  /**
   * Reads at most dest.size() bytes.
   *
   * @return the number of bytes read; 0 at the end of the stream
   * @throws on error
   */
  virtual std::size_t Read(std::span<std::byte> dest) = 0;
};
