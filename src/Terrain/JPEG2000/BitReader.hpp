#pragma once

#include <cstdint>

class J2kStream;

/**
 * Reads single bits from a decoder stream with the bit stuffing of
 * packet headers and raw coding passes: after a byte 0xFF only the seven
 * low bits of the next byte carry data.  At the end of data it delivers
 * 1 bits, so that every decoding loop above it terminates.
 */
class J2kBitReader {
  J2kStream *stream = nullptr;

  /** the last two bytes read */
  unsigned buffer = 0;

  /** unread bits of the last byte */
  unsigned count = 0;

public:
  static constexpr unsigned FLAG_NO_CLOSE = 1, FLAG_EOF = 2, FLAG_ERROR = 4;

private:
  unsigned flags = 0;

public:
  J2kBitReader() noexcept = default;

  explicit J2kBitReader(J2kStream &_stream) noexcept {
    Open(_stream);
  }

  J2kBitReader(const J2kBitReader &) = delete;
  J2kBitReader &operator=(const J2kBitReader &) = delete;

  /** Starts reading at the stream's current byte; the stream stays the
      caller's. */
  void Open(J2kStream &_stream) noexcept {
    stream = &_stream;
    buffer = 0;
    count = 0;
    flags = FLAG_NO_CLOSE;
  }

  /** Detaches from the stream (which is never closed here). */
  void Close() noexcept {
    stream = nullptr;
  }

  bool IsEOF() const noexcept {
    return flags & FLAG_EOF;
  }

  bool IsError() const noexcept {
    return flags & FLAG_ERROR;
  }

  /** @return 0, 1, or -1 on a stream error */
  int ReadBit() noexcept {
    if (count == 0 && !Fill()) [[unlikely]]
      return -1;
    --count;
    return (buffer >> count) & 1;
  }

  /**
   * Reads @p n bits (below 32), the first one most significant.
   *
   * @return the value, or -1 on a stream error
   */
  int64_t ReadBits(unsigned n) noexcept;

  /**
   * Skips the unread bits of the current byte, and the seven data bits
   * of the next byte when the current one is 0xFF.  With @p check, the
   * bits skipped (at most the first seven) are compared under @p mask
   * with the leading bits of the seven-bit @p pattern.
   *
   * @return 0, 1 on a pattern mismatch, -1 on a stream error
   */
  int Align(bool check = false, unsigned mask = 0,
            unsigned pattern = 0) noexcept;

private:
  /** Reads the next byte into the buffer; false on a stream error. */
  bool Fill() noexcept;
};
