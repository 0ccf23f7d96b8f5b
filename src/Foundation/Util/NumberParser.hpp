#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/**
 * Strict decimal number: an optional sign, digits, an optional point and
 * fraction digits; no blanks, no exponent, no locale.  A trailing point
 * gives the integer, a lone point gives zero.  The result is the correctly
 * rounded value of the accepted text.
 */
[[gnu::pure]]
std::optional<double>
ParseDouble(std::string_view s) noexcept;

/**
 * Unsigned 32-bit integer in the given base (2..36); the whole view must
 * be digits of that base and the value must fit.
 */
[[gnu::pure]]
std::optional<uint32_t>
ParseUnsigned(std::string_view s, unsigned base = 10) noexcept;

/**
 * Floating-point number in the form the C library reads (leading blanks,
 * sign, exponent, hexadecimal form), independent of the locale.  The whole
 * view must be used up.  NaN, infinity and values out of range are
 * rejected.
 */
[[gnu::pure]]
std::optional<double>
ParseDoubleStrict(std::string_view s) noexcept;

/**
 * Value of one hex digit (either case), or -1 for any other character.
 */
constexpr int
HexDigitValue(char ch) noexcept
{
  if (ch >= '0' && ch <= '9')
    return ch - '0';
  if (ch >= 'A' && ch <= 'F')
    return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f')
    return ch - 'a' + 10;
  return -1;
}

/**
 * Value of one hex digit (either case).
 *
 * @throws std::invalid_argument "Invalid hex character encountered."
 */
unsigned
ParseHexDigit(char ch);

/**
 * One byte from exactly two hex digits, high nibble first.
 *
 * @throws std::invalid_argument "Hex string has wrong length." or the
 * error of ParseHexDigit()
 */
uint8_t
ParseHexByte(std::string_view s);
