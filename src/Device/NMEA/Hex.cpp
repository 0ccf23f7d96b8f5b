#include "Hex.hpp"
#include "Foundation/Util/NumberParser.hpp"

#include <limits>
#include <stdexcept>

namespace {

constexpr bool
IsBlank(char ch) noexcept
{
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' ||
    ch == '\f' || ch == '\r';
}

} // namespace

std::uint32_t
ParseHexUnsigned(std::string_view text) noexcept
{
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i]))
    ++i;

  if (i < text.size() && text[i] == '+')
    ++i;

  /* "0x" counts as a prefix only when a digit follows */
  if (text.size() - i > 2 && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X') && HexDigitValue(text[i + 2]) >= 0)
    i += 2;

  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0)
      break;

    value = (value << 4) | static_cast<unsigned>(digit);
    if (value > std::numeric_limits<std::uint32_t>::max())
      return std::numeric_limits<std::uint32_t>::max();
  }

  return static_cast<std::uint32_t>(value);
}

std::string
ParseHexString(std::string_view text)
{
  if (text.size() % 2 != 0)
    throw std::invalid_argument("Hex string has wrong length.");

  std::string result;
  result.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2)
    result.push_back(static_cast<char>(ParseHexByte(text.substr(i, 2))));
  return result;
}
