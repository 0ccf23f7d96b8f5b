#include "NumberParser.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr bool
IsDigit(char ch) noexcept
{
  return ch >= '0' && ch <= '9';
}

constexpr const char *
SkipDigits(const char *p, const char *end) noexcept
{
  while (p != end && IsDigit(*p))
    ++p;
  return p;
}

/* Does the digit run fit into an unsigned 64-bit integer? */
bool
FitsUint64(const char *begin, const char *end) noexcept
{
  uint64_t value;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc{} && ptr == end;
}

} // namespace

std::optional<double>
ParseDouble(std::string_view s) noexcept
{
  const char *p = s.data(), *const end = p + s.size();
  if (p == end)
    return std::nullopt;

  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
    if (p == end)
      return std::nullopt;
  }

  /* the common short form first: up to 15 digits, at least one before
     the point and one after it if there is one.  The integer and the
     power of ten are exact, so their quotient is rounded correctly, as
     from_chars rounds */
  {
    static constexpr double powers[] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
      1e13, 1e14, 1e15,
    };

    uint64_t mantissa = 0;
    const char *i = p;
    while (i != end && IsDigit(*i))
      mantissa = mantissa * 10 + unsigned(*i++ - '0');
    const std::size_t whole = i - p;

    std::size_t fraction = 0;
    bool plain = whole > 0;
    if (plain && i != end) {
      plain = *i == '.' && ++i != end;
      while (plain && i != end && IsDigit(*i)) {
        mantissa = mantissa * 10 + unsigned(*i++ - '0');
        ++fraction;
      }
      plain = plain && i == end;
    }

    if (plain && whole + fraction <= 15) {
      const double value = fraction == 0
        ? double(mantissa)
        : double(mantissa) / powers[fraction];
      return negative ? -value : value;
    }
  }

  const char *const number = p;

  if (*p != '.') {
    const char *digits_end = SkipDigits(p, end);
    if (digits_end == p || !FitsUint64(p, digits_end))
      return std::nullopt;
    p = digits_end;
  }

  if (p != end) {
    if (*p != '.')
      return std::nullopt;
    ++p;

    if (p != end) {
      const char *digits_end = SkipDigits(p, end);
      if (digits_end != end || !FitsUint64(p, end))
        return std::nullopt;
      p = end;
    }
  }

  double value = 0;
  if (number[0] != '.' || end - number > 1) {
    /* the grammar above guarantees a text that from_chars reads whole */
    auto [ptr, ec] = std::from_chars(number, end, value,
                                     std::chars_format::fixed);
    if (ec != std::errc{} || ptr != end)
      return std::nullopt;
  }

  return negative ? -value : value;
}

std::optional<uint32_t>
ParseUnsigned(std::string_view s, unsigned base) noexcept
{
  assert(base >= 2 && base <= 36);

  if (base == 10) {
    /* what from_chars accepts: digits only, at least one, no overflow */
    if (s.empty())
      return std::nullopt;

    uint64_t value = 0;
    for (const char ch : s) {
      if (!IsDigit(ch))
        return std::nullopt;
      value = value * 10 + unsigned(ch - '0');
      if (value > UINT32_MAX)
        return std::nullopt;
    }
    return uint32_t(value);
  }

  uint32_t value;
  const char *end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, value, (int)base);
  if (ec != std::errc{} || ptr != end)
    return std::nullopt;
  return value;
}

namespace {

/* The blanks that the C library skips in the "C" locale. */
constexpr bool
IsCSpace(char ch) noexcept
{
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' ||
    ch == '\f' || ch == '\r';
}

} // namespace

std::optional<double>
ParseDoubleStrict(std::string_view s) noexcept
{
  const char *p = s.data(), *const end = p + s.size();
  while (p != end && IsCSpace(*p))
    ++p;

  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }

  /* from_chars accepts neither a sign nor the "0x" prefix, so both are
     taken off here */
  auto format = std::chars_format::general;
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      p[2] != '+' && p[2] != '-') {
    format = std::chars_format::hex;
    p += 2;
  }

  if (p == end || *p == '+' || *p == '-')
    return std::nullopt;

  double value;
  auto [ptr, ec] = std::from_chars(p, end, value, format);
  if (ec != std::errc{} || ptr != end || !std::isfinite(value))
    return std::nullopt;

  return negative ? -value : value;
}

unsigned
ParseHexDigit(char ch)
{
  if (const int value = HexDigitValue(ch); value >= 0)
    return unsigned(value);
  throw std::invalid_argument("Invalid hex character encountered.");
}

uint8_t
ParseHexByte(std::string_view s)
{
  if (s.size() != 2)
    throw std::invalid_argument("Hex string has wrong length.");

  return (uint8_t)((ParseHexDigit(s[0]) << 4) | ParseHexDigit(s[1]));
}
