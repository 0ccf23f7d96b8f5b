#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class Reader;

/**
 * A growable buffer on top of a Reader that hands out lines in place and
 * exact byte counts.
 *
 * The buffer starts at the given size and doubles up to 512 KiB when one
 * line or record does not fit.  A line (or CSV record) longer than that is
 * skipped: it is counted, reported to the over-long handler (the default
 * logs its line number) and reading goes on with the next line.
 */
class BufferedReader {
  Reader &reader;

  std::size_t read_position = 0, fill_position = 0, capacity;
  std::unique_ptr<char[]> storage;

  bool eof = false;

  /** number of the last line handed out or skipped (physical lines) */
  unsigned line_number = 0;

  unsigned skipped_count = 0;

  std::function<void(unsigned line)> overlong_handler;

public:
  static constexpr std::size_t DEFAULT_SIZE = 16384;

  /** the buffer stops growing once its capacity exceeds this */
  static constexpr std::size_t GROW_LIMIT = 0x7ffff;

  explicit BufferedReader(Reader &_reader,
                          std::size_t initial_capacity = DEFAULT_SIZE);
  ~BufferedReader() noexcept;

  BufferedReader(const BufferedReader &) = delete;
  BufferedReader &operator=(const BufferedReader &) = delete;

  /**
   * Appends new bytes from the source to the buffer.
   *
   * @return true if bytes were appended; false at the end of the input
   * or when the buffer is full and may not grow any more
   */
  bool Fill();

  /** has the source reported its end? */
  bool IsEOF() const noexcept {
    return eof;
  }

  /** the bytes buffered but not consumed yet */
  std::span<char> GetBuffered() noexcept {
    return {storage.get() + read_position, fill_position - read_position};
  }

  void Consume(std::size_t n) noexcept {
    read_position += n;
  }

  /**
   * Copies buffered bytes without refilling.
   *
   * @return the number of bytes copied; 0 when nothing is buffered
   */
  std::size_t Read(std::span<std::byte> dest) noexcept;

  /**
   * Fills the whole span.
   *
   * @throws std::runtime_error "Premature end of file"
   */
  void ReadFull(std::span<std::byte> dest);

  /**
   * Makes at least @p n unread bytes available without consuming them.
   *
   * @throws std::runtime_error "Premature end of file"
   */
  const char *Need(std::size_t n);

  /**
   * The next line, without its LF (and a CR before it), NUL-terminated
   * inside the buffer; valid until the next call.  nullptr at the end of
   * the input.
   */
  char *ReadLine();

  /** number of the line last returned (counting from 1) */
  unsigned GetLineNumber() const noexcept {
    return line_number;
  }

  /** ReadLine() skips a line of this many bytes or more (its LF not
      counted) */
  std::size_t GetMaxLineLength() const noexcept {
    std::size_t c = std::max<std::size_t>(capacity, 1);
    while (c <= GROW_LIMIT)
      c *= 2;
    return c;
  }

  /** number of lines or records skipped for being too long */
  unsigned GetSkippedCount() const noexcept {
    return skipped_count;
  }

  /**
   * Replaces the default report (a log line) of a skipped over-long line
   * or record; the handler gets its line number.
   */
  void SetOverlongHandler(std::function<void(unsigned line)> handler) noexcept {
    overlong_handler = std::move(handler);
  }

  /** for record readers: counts lines consumed without ReadLine() */
  void AddLines(unsigned n) noexcept {
    line_number += n;
  }

  /** for record readers: reports one skipped line or record */
  void ReportSkipped(unsigned line) noexcept;

private:
  std::span<char> GetWritable() noexcept;
  void Grow(std::size_t new_capacity);

  /** discards the rest of an over-long line, including its LF */
  void SkipRestOfLine();
};

/**
 * Appends the rest of @p reader to @p text, for readers that take the
 * whole text at once (the caller limits its size).  After a read error
 * the text ends at its last whole line, so the lines before the error
 * read as they would have been; the error is returned, else null.
 */
std::exception_ptr
ReadRestWhole(BufferedReader &reader, std::string &text);
