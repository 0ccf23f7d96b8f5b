#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

/*
 * The byte streams of the JPEG 2000 decoder: a buffered stream over a
 * table of four operations, with a put-back area, a transfer counter and
 * an optional transfer limit.  Failures are -1 (or null) results; the
 * end-of-data and error flags stay set until a seek clears end of data.
 */

struct J2kStreamOps {
  /** @return bytes read, 0 at the end, negative on error */
  int (*read)(void *object, char *buffer, int count);
  /** @return bytes written, negative on error */
  int (*write)(void *object, const char *buffer, int count);
  /** @param origin 0 start, 1 current, 2 end; @return new position or negative */
  long (*seek)(void *object, long offset, int origin);
  /** @return 0 on success */
  int (*close)(void *object);
};

class J2kStream {
public:
  /* open mode */
  static constexpr unsigned OPEN_READ = 1, OPEN_WRITE = 2, OPEN_APPEND = 4,
    OPEN_BINARY = 8;

  /* buffer mode */
  static constexpr unsigned BUFFER_NONE = 0, BUFFER_LINE = 1,
    BUFFER_FULL = 2, BUFFER_MODE_MASK = 3, BUFFER_OWNED = 8,
    BUFFER_READ = 0x10, BUFFER_WRITE = 0x20;

  /* state flags */
  static constexpr unsigned FLAG_EOF = 1, FLAG_ERROR = 2, FLAG_LIMIT = 4;

  static constexpr int PUTBACK_SIZE = 16;
  static constexpr int BUFFER_SIZE = 8192;

  unsigned open_mode = 0;
  unsigned buffer_mode = 0;
  unsigned flags = 0;

  /** start of the put-back area; the buffer proper follows it */
  uint8_t *buffer_base = nullptr;
  uint8_t *buffer_start = nullptr;
  int buffer_size = 0;

  uint8_t *ptr = nullptr;

  /** bytes left in the buffer (read) */
  int count = 0;

  /** the one-byte buffer with its put-back area */
  uint8_t tiny_buffer[PUTBACK_SIZE + 1];

  const J2kStreamOps *ops = nullptr;
  void *object = nullptr;

  /** bytes transferred through this stream */
  int32_t transfer_count = 0;

  /** -1: no limit */
  int32_t transfer_limit = -1;

  J2kStream() noexcept = default;
  J2kStream(const J2kStream &) = delete;
  J2kStream &operator=(const J2kStream &) = delete;

  /**
   * Sets up the buffer: mode BUFFER_NONE gives the one-byte built-in
   * buffer, any other mode an allocated 8192-byte buffer (falling back to
   * the built-in one when the allocation fails).
   */
  void SetupBuffer(unsigned mode) noexcept;

  bool IsEOF() const noexcept {
    return flags & FLAG_EOF;
  }

  bool IsError() const noexcept {
    return flags & FLAG_ERROR;
  }

  /** @return the next byte (0..255) or -1 */
  int ReadByte() noexcept {
    if (flags & (FLAG_EOF | FLAG_ERROR | FLAG_LIMIT)) [[unlikely]]
      return -1;

    if (transfer_limit >= 0 && transfer_count >= transfer_limit) [[unlikely]] {
      flags |= FLAG_LIMIT;
      return -1;
    }

    if (count <= 0 && !Fill()) [[unlikely]]
      return -1;

    --count;
    ++transfer_count;
    return *ptr++;
  }

  /** @return the number of bytes read */
  int Read(void *buffer, int n) noexcept;

  /** Puts back the byte just read; -1 when no more can be put back. */
  int PutBack(int ch) noexcept;

  /** @return the byte written or -1 */
  int WriteByte(int ch) noexcept;

  /** @return the number of bytes written */
  int Write(const void *buffer, int n) noexcept;

  /** Writes out pending data; 0 or -1. */
  int Flush() noexcept;

  /** @return the new position or -1 */
  long Seek(long offset, int origin) noexcept;

  /** @return the current position or -1 */
  long Tell() noexcept;

  /** @return the length of the stream (position unchanged) or -1 */
  long Length() noexcept;

  int Rewind() noexcept {
    return Seek(0, 0) < 0 ? -1 : 0;
  }

  /** Reads and drops up to @p n bytes; @return how many were dropped. */
  long Skip(long n) noexcept;

  int32_t GetTransferCount() const noexcept {
    return transfer_count;
  }

  void SetTransferCount(int32_t value) noexcept {
    transfer_count = value;
  }

  void SetTransferLimit(int32_t limit) noexcept {
    transfer_limit = limit;
  }

  /**
   * Copies @p n bytes (all up to the end of data when negative) in
   * chunks of at most 8192 bytes.
   *
   * @return 0, or -1 when fewer bytes than asked were available or a
   * write was short
   */
  static int Copy(J2kStream &from, J2kStream &to, long n) noexcept;

  /**
   * Writes out pending data, calls the close operation, frees an owned
   * buffer and the stream.  @return 0 or -1
   */
  static int Close(J2kStream *stream) noexcept;

private:
  /** Refills the read buffer; false at the end of data or on error. */
  bool Fill() noexcept;

  void FreeBuffer() noexcept;
};

/** A bare stream with no buffer and no operations; null without memory. */
J2kStream *
jas_stream_create() noexcept;

struct J2kStreamCloser {
  void operator()(J2kStream *stream) const noexcept {
    J2kStream::Close(stream);
  }
};

using UniqueJ2kStream = std::unique_ptr<J2kStream, J2kStreamCloser>;

/**
 * A growable byte array as a read/write stream (unbuffered).  Writes past
 * the capacity double it until the data fits; a write past the length
 * fills the gap with zero bytes.
 */
struct J2kMemoryStream {
  uint8_t *data = nullptr;
  std::size_t capacity = 0;
  std::size_t length = 0;
  std::size_t position = 0;

  static constexpr std::size_t INITIAL_CAPACITY = 1024;

  /** @return the new stream or null */
  static J2kStream *Open() noexcept;
};
