#pragma once

#include "Reader.hpp"

#include <zlib.h>

#include <array>

/**
 * Inflates a gzip stream (or a raw deflate stream) pulled from another
 * reader.  Reading stops at the end of the first compressed stream.
 */
class GunzipReader final : public Reader {
  Reader &next;

  z_stream z;

  bool eof = false;

  static constexpr std::size_t INPUT_SIZE = 65536;
  std::size_t input_position = 0, input_fill = 0;
  std::array<std::byte, INPUT_SIZE> input;

public:
  /**
   * @param raw true for a raw deflate stream without gzip header and
   * trailer (e.g. a ZIP member's data)
   * @throws ZlibError
   */
  explicit GunzipReader(Reader &_next, bool raw = false);
  ~GunzipReader() noexcept override;

  uint64_t GetSize() const noexcept override {
    return 0;
  }

  std::size_t Read(std::span<std::byte> dest) override;
};
