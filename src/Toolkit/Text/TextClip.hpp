#pragma once

#include <cstddef>
#include <string_view>

class Font;

/**
 * Decodes the code point at the start of @p text and removes it from the
 * view.  The length of a sequence comes from its lead byte (0xxxxxxx one
 * byte, 110xxxxx two, 1110xxxx three, 11110xxx four, 111110xx five, any
 * other lead six) and is not validated; each continuation byte adds its
 * low six bits.  A sequence that would run past the end empties the view
 * and gives 0.
 */
constexpr char32_t
NextCodePoint(std::string_view &text) noexcept
{
  const unsigned char lead = text.front();
  std::size_t length;
  char32_t value;
  if (lead < 0x80) {
    text.remove_prefix(1);
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else if ((lead & 0xFC) == 0xF8) {
    length = 5;
    value = lead & 0x03;
  } else {
    length = 6;
    value = lead & 0x01;
  }

  if (length > text.size()) {
    text = {};
    return 0;
  }

  for (std::size_t i = 1; i < length; ++i)
    value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  text.remove_prefix(length);
  return value;
}

/** The number of code points, counted as NextCodePoint() steps. */
[[gnu::pure]] std::size_t
CountCodePoints(std::string_view text) noexcept;

/**
 * The number of bytes taken by the first @p n code points, each length
 * taken from its lead byte (1 to 6).  A byte that cannot lead a sequence
 * counts 0, so counting does not advance past it; stops early at the end
 * of the text or before a sequence that would run past it.
 */
[[gnu::pure]] std::size_t
Utf8ByteOffset(std::string_view text, std::size_t n) noexcept;

/**
 * Cuts @p text so that a text drawn at @p x does not go much beyond
 * @p limit: at most (limit − x) / d code points with d = the line height
 * / 4 (1 for heights below 4).  Empty when @p x ≥ @p limit.  A view into
 * the same bytes.
 */
[[gnu::pure]] std::string_view
ClipTextForWidth(unsigned font_height, std::string_view text, int x,
                 int limit) noexcept;

[[gnu::pure]] std::string_view
ClipTextForWidth(const Font &font, std::string_view text, int x,
                 int limit) noexcept;
