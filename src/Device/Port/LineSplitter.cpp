#include "LineSplitter.hpp"

#include <algorithm>
#include <cstring>

namespace {

/**
 * Turns control characters inside the line into blanks; the trailing run
 * of blanks and control characters is left alone.
 */
inline void
SanitiseLine(char *line, std::size_t length) noexcept
{
  std::size_t n = length;
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= 0x20)
    --n;

  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(line[i]) < 0x20)
      line[i] = ' ';
}

} // namespace

bool
PortLineSplitter::DeliverLines() noexcept
{
  while (start < end) {
    char *const line = buffer.data() + start;
    char *const newline =
      static_cast<char *>(std::memchr(line, '\n', end - start));
    if (newline == nullptr)
      break;

    start = newline - buffer.data() + 1;

    std::size_t length = newline - line;
    if (length > 0 && line[length - 1] == '\r')
      --length;

    line[length] = 0;

    /* most lines hold no control character: one quick pass tells */
    std::size_t controls = 0;
    for (std::size_t i = 0; i < length; ++i)
      controls += static_cast<unsigned char>(line[i]) < 0x20;

    if (controls > 0) {
      /* what follows a NUL inside the line is lost */
      if (const void *nul = std::memchr(line, 0, length))
        length = static_cast<const char *>(nul) - line;

      SanitiseLine(line, length);
    }

    if (!LineReceived(line))
      return false;
  }

  return true;
}

bool
PortLineSplitter::DataReceived(std::span<const std::byte> src) noexcept
{
  /* lines held back when the handler last asked to stop come first */
  if (!DeliverLines())
    return false;

  while (!src.empty()) {
    if (start == end) {
      start = end = 0;
    } else if (start > 0 && end == SIZE) {
      std::memmove(buffer.data(), buffer.data() + start, end - start);
      end -= start;
      start = 0;
    }

    if (end == SIZE)
      /* 256 bytes without a line feed: no line can be made of them */
      start = end = 0;

    const std::size_t n = std::min(src.size(), SIZE - end);
    std::memcpy(buffer.data() + end, src.data(), n);
    end += n;
    src = src.subspan(n);

    if (!DeliverLines())
      return false;
  }

  return true;
}
