#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

/**
 * Converts Latin-1 to UTF-8 into @p buffer.
 *
 * @return @p src itself when it is pure ASCII, else the buffer (NUL
 * terminated); nullptr when the result does not fit
 */
const char *
Latin1ToUTF8(const char *src, std::span<char> buffer) noexcept;

/**
 * The same for a view; no terminator is written.  Returns @p src itself
 * when it is pure ASCII and an empty view without data when the result
 * does not fit.
 */
std::string_view
Latin1ToUTF8(std::string_view src, std::span<char> buffer) noexcept;

/**
 * Decodes the lines of one text file into UTF-8.  A file is UTF-8 (with or
 * without a byte-order mark) or Latin-1: the decoder takes every line as
 * UTF-8 until a byte-order mark fixes UTF-8 or a line that is not valid
 * UTF-8 switches the rest of the file to Latin-1.
 */
class Latin1Decoder {
public:
  enum class Mode : uint8_t {
    /** no byte-order mark and only valid UTF-8 so far */
    UNDECIDED,
    /** a byte-order mark was seen, or the owner requires UTF-8 */
    UTF8,
    /** a line was not valid UTF-8 */
    LATIN1,
  };

private:
  Mode mode;

  std::unique_ptr<char[]> buffer;
  std::size_t buffer_size = 0;

public:
  explicit Latin1Decoder(Mode _mode = Mode::UNDECIDED) noexcept
    :mode(_mode) {}

  Mode GetMode() const noexcept {
    return mode;
  }

  /**
   * @return the line as UTF-8: the input, a suffix of it or the decoder's
   * buffer, valid until the next call
   * @throws std::runtime_error "Invalid UTF-8" in UTF-8 mode
   */
  const char *Decode(const char *line);

  /**
   * The same for a view; a line that is empty after the byte-order mark
   * was removed gives an empty view without data.
   */
  std::string_view Decode(std::string_view line);

private:
  std::span<char> GetBuffer(std::size_t size);
};

inline std::string_view
DecodeTextLine(Latin1Decoder &decoder, std::string_view line)
{
  return decoder.Decode(line);
}
