#include "TextClip.hpp"
#include "Font.hpp"

#include <cstdint>

std::size_t
CountCodePoints(std::string_view text) noexcept
{
  std::size_t n = 0;
  while (!text.empty()) {
    NextCodePoint(text);
    ++n;
  }
  return n;
}

namespace {

/** 1 to 6 for a lead byte, 0 for a byte that cannot lead. */
constexpr std::size_t
LeadLength(unsigned char ch) noexcept
{
  if (ch < 0x80)
    return 1;
  if ((ch & 0xE0) == 0xC0)
    return 2;
  if ((ch & 0xF0) == 0xE0)
    return 3;
  if ((ch & 0xF8) == 0xF0)
    return 4;
  if ((ch & 0xFC) == 0xF8)
    return 5;
  if ((ch & 0xFE) == 0xFC)
    return 6;
  return 0;
}

} // namespace

std::size_t
Utf8ByteOffset(std::string_view text, std::size_t n) noexcept
{
  std::size_t offset = 0;
  for (std::size_t i = 0; i < n && offset < text.size(); ++i) {
    const std::size_t length =
      LeadLength(static_cast<unsigned char>(text[offset]));
    if (length == 0 || offset + length > text.size())
      /* a stray byte stops the count where it stands */
      break;
    offset += length;
  }
  return offset;
}

std::string_view
ClipTextForWidth(unsigned font_height, std::string_view text, int x,
                 int limit) noexcept
{
  if (text.empty() || x >= limit)
    return {};

  const unsigned d = font_height < 4 ? 1 : font_height / 4;
  const std::size_t max_chars =
    std::size_t((int64_t(limit) - int64_t(x)) / d);
  return text.substr(0, Utf8ByteOffset(text, max_chars));
}

std::string_view
ClipTextForWidth(const Font &font, std::string_view text, int x,
                 int limit) noexcept
{
  return ClipTextForWidth(font.GetHeight(), text, x, limit);
}
