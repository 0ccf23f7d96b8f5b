#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

/*
 * Small locale-independent number readers for the fixed-column and
 * word-based waypoint formats.
 */
namespace WaypointText {

/** skips blanks and tabs */
inline std::string_view
SkipSpaces(std::string_view s) noexcept
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  return s;
}

/** the part of @p s from @p column on; empty when the line is shorter */
inline std::string_view
FromColumn(std::string_view s, std::size_t column) noexcept
{
  return column < s.size() ? s.substr(column) : std::string_view{};
}

/**
 * A decimal number at the start of @p s (after blanks): optional sign,
 * digits, optional fraction.  @p s is advanced past it.
 */
inline std::optional<double>
ReadDouble(std::string_view &s) noexcept
{
  std::string_view t = SkipSpaces(s);
  const char *first = t.data(), *last = t.data() + t.size();
  if (first != last && *first == '+')
    ++first;

  double value;
  const auto [end, ec] = std::from_chars(first, last, value,
                                         std::chars_format::fixed);
  if (ec != std::errc{} || !std::isfinite(value))
    return std::nullopt;

  s = {end, std::size_t(last - end)};
  return value;
}

/** A signed decimal integer at the start of @p s (after blanks). */
inline std::optional<long>
ReadInteger(std::string_view &s) noexcept
{
  std::string_view t = SkipSpaces(s);
  const char *first = t.data(), *last = t.data() + t.size();
  if (first != last && *first == '+')
    ++first;

  long value;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc{})
    return std::nullopt;

  s = {end, std::size_t(last - end)};
  return value;
}

/** Is @p s an optional '-' followed by one or more decimal digits? */
inline bool
IsInteger(std::string_view s) noexcept
{
  if (!s.empty() && s.front() == '-')
    s.remove_prefix(1);
  if (s.empty())
    return false;
  for (const char ch : s)
    if (ch < '0' || ch > '9')
      return false;
  return true;
}

} // namespace WaypointText
