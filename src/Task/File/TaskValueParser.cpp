#include "TaskValueParser.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr bool
IsSpace(char ch) noexcept
{
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

constexpr bool
IsDigit(char ch) noexcept
{
  return ch >= '0' && ch <= '9';
}

std::string_view
SkipSpace(std::string_view text) noexcept
{
  while (!text.empty() && IsSpace(text.front()))
    text.remove_prefix(1);
  return text;
}

/** Unsigned decimal digits covering the whole text. */
std::optional<unsigned>
ParseWholeUnsigned(std::string_view text) noexcept
{
  if (text.empty())
    return std::nullopt;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

} // namespace

long long
ParseLeadingInteger(std::string_view text) noexcept
{
  text = SkipSpace(text);

  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }

  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long value = 0;
  bool overflow = false;
  for (const char ch : text) {
    if (!IsDigit(ch))
      break;
    const int digit = ch - '0';
    if (value > (kMax - digit) / 10)
      overflow = true;
    else
      value = value * 10 + digit;
  }

  if (overflow)
    return negative ? std::numeric_limits<long long>::min() : kMax;
  return negative ? -value : value;
}

std::optional<double>
ParseLeadingReal(std::string_view text) noexcept
{
  text = SkipSpace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }

  /* only plain decimal forms: no "inf", "nan" or hexadecimal */
  if (text.empty() || !(IsDigit(text.front()) ||
                        (text.front() == '.' && text.size() > 1 && IsDigit(text[1]))))
    return 0.;

  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::fixed |
                                         std::chars_format::scientific);
  if (ec == std::errc::result_out_of_range || !std::isfinite(value))
    return std::nullopt;
  if (ec != std::errc{})
    return 0.;
  (void)end;
  return negative ? -value : value;
}

std::optional<unsigned>
ParseTimeOfDayHHMM(std::string_view text) noexcept
{
  const auto colon = text.find(':');
  if (colon == text.npos)
    return std::nullopt;

  const auto hours = ParseWholeUnsigned(text.substr(0, colon));
  const auto minutes = ParseWholeUnsigned(text.substr(colon + 1));
  if (!hours || !minutes || *hours > 23 || *minutes > 59)
    return std::nullopt;
  return *hours * 3600 + *minutes * 60;
}

bool
IsWholeNumber(std::string_view text, bool integer) noexcept
{
  text = SkipSpace(text);
  while (!text.empty() && IsSpace(text.back()))
    text.remove_suffix(1);

  if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    text.remove_prefix(1);

  std::size_t i = 0, digits = 0;
  const auto skip_digits = [&] {
    std::size_t n = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
      ++n;
    return n;
  };

  digits += skip_digits();
  if (!integer) {
    if (i < text.size() && text[i] == '.') {
      ++i;
      digits += skip_digits();
    }
    if (digits > 0 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      ++i;
      if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
      if (skip_digits() == 0)
        return false;
    }
  }
  return digits > 0 && i == text.size();
}
