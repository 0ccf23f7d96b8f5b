#pragma once

#include <optional>
#include <string_view>

/**
 * Takes the next character off the front of @p s.  The length comes from
 * the lead byte alone (0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4,
 * 111110xx 5, anything else 6) and is not validated; each continuation
 * byte gives its low six bits.  Nothing at the end of the text, nor for a
 * sequence that would run past it.
 */
constexpr std::optional<char32_t>
NextUTF8Character(std::string_view &s) noexcept
{
  if (s.empty())
    return std::nullopt;

  const unsigned char lead = s.front();
  std::size_t length;
  char32_t ch;
  if (lead < 0x80) {
    length = 1;
    ch = lead;
  } else if ((lead & 0xe0) == 0xc0) {
    length = 2;
    ch = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3;
    ch = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4;
    ch = lead & 0x07;
  } else if ((lead & 0xfc) == 0xf8) {
    length = 5;
    ch = lead & 0x03;
  } else {
    length = 6;
    ch = lead & 0x01;
  }

  if (length > s.size()) {
    s = {};
    return std::nullopt;
  }

  for (std::size_t i = 1; i < length; ++i)
    ch = (ch << 6) | (static_cast<unsigned char>(s[i]) & 0x3f);

  s.remove_prefix(length);
  return ch;
}
