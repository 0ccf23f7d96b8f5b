#pragma once

#include <cstring>
#include <string_view>

/** Shortens @p s by @p suffix if it ends with it (exact bytes). */
inline bool
RemoveSuffix(std::string_view &s, std::string_view suffix) noexcept
{
  if (!s.ends_with(suffix))
    return false;

  s.remove_suffix(suffix.size());
  return true;
}

/** ASCII letters to lower case; every other byte as it is. */
constexpr char
ToLowerASCII(char ch) noexcept
{
  return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
}

/** ASCII letters compared ignoring case. */
[[gnu::pure]] bool
StartsWithIgnoreCase(std::string_view s, std::string_view prefix) noexcept;

[[gnu::pure]] bool
StringEndsWithIgnoreCase(std::string_view s, std::string_view suffix) noexcept;

[[gnu::pure]] inline bool
StringIsEqual(const char *a, const char *b) noexcept
{
  return std::strcmp(a, b) == 0;
}

[[gnu::pure]] bool
StringIsEqualIgnoreCase(std::string_view a, std::string_view b) noexcept;

/** True for an empty (after trimming) text and for "undefined" in any
    case, surrounded by whitespace or not. */
[[gnu::pure]] bool
IsUndefinedText(std::string_view s) noexcept;

/**
 * The first line (lines end at LF, a CR before it is dropped) that is
 * not empty and does not begin with '*'; the null view if there is none.
 */
[[gnu::pure]] std::string_view
FirstContentLine(std::string_view text) noexcept;
