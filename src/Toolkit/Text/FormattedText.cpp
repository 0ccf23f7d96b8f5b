#include "FormattedText.hpp"
#include "TextClip.hpp"

#include <cstring>

namespace {

/** Length of the NUL-terminated line at @p p. */
std::size_t
LineLength(const char *p) noexcept
{
  return std::strlen(p);
}

/** The last space among the first @p length bytes, or null. */
char *
FindLastSpace(char *p, std::size_t length) noexcept
{
  return static_cast<char *>(memrchr(p, ' ', length));
}

} // namespace

std::vector<std::string_view>
WrapText(std::string_view text, unsigned width, unsigned max_lines,
         const TextWidthFunction &measure, std::vector<char> &buffer)
{
  /* every break inserted by characters adds one byte, at most one per
     code point */
  buffer.assign(2 * text.size() + 1, '\0');
  char *const data = buffer.data();

  std::size_t used = 0;
  unsigned lines = 1;
  for (char ch : text) {
    if (ch == '\n') {
      if (max_lines > 0 && lines >= max_lines)
        break;
      ++lines;
      ch = '\0';
    } else if (ch == '\r')
      continue;
    else if (static_cast<unsigned char>(ch) < 0x20)
      ch = ' ';

    data[used++] = ch;
  }
  data[used] = '\0';

  for (std::size_t i = 0; i <= used; i += LineLength(data + i) + 1) {
    char *const line = data + i;
    std::size_t length = LineLength(line);
    if (measure({line, length}) <= width)
      continue;

    /* remove words from the end until the line fits; only one cut is
       kept at a time */
    char *cut = nullptr;
    while (true) {
      char *space = FindLastSpace(line, length);
      if (space == nullptr)
        break;

      if (cut != nullptr)
        *cut = ' ';
      *space = '\0';
      cut = space;
      length = std::size_t(space - line);

      if (measure({line, length}) <= width)
        break;
    }

    if (cut != nullptr)
      continue;

    /* no space at all: the longest prefix that fits, at least one
       character */
    const std::string_view whole{line, length};
    const std::size_t n = CountCodePoints(whole);
    if (n < 2)
      continue;

    std::size_t lo = 1, hi = n - 1;
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      if (measure(whole.substr(0, Utf8ByteOffset(whole, mid))) <= width)
        lo = mid;
      else
        hi = mid - 1;
    }

    const std::size_t split = Utf8ByteOffset(whole, lo);
    if (split == 0 || split >= length)
      continue;

    std::memmove(line + split + 1, line + split, used - (i + split) + 1);
    line[split] = '\0';
    ++used;
  }

  std::vector<std::string_view> result;
  for (std::size_t i = 0; i <= used; i += LineLength(data + i) + 1)
    result.emplace_back(data + i, LineLength(data + i));
  return result;
}
