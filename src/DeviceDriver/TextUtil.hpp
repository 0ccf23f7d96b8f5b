#pragma once

#include <string_view>

namespace DriverUtil {

/** The blanks of the C locale's isspace(), without asking the locale. */
constexpr bool
IsBlank(char ch) noexcept
{
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' ||
    ch == '\v' || ch == '\f';
}

/** @p s without the blanks at either end. */
constexpr std::string_view
Trim(std::string_view s) noexcept
{
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

} // namespace DriverUtil
