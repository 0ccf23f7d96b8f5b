#pragma once

#include <cstddef>
#include <string_view>

/*
 * Trimming.  Every byte of 32 or less counts as whitespace (blank, tab,
 * CR, LF, the other control characters and, inside a view, NUL).
 */

constexpr bool
IsWhitespaceOrNull(char ch) noexcept
{
  return (unsigned char)ch <= 0x20;
}

/** The first byte above 32, or the NUL. */
[[gnu::pure]] const char *
StripLeft(const char *s) noexcept;

[[gnu::pure]] inline char *
StripLeft(char *s) noexcept
{
  return const_cast<char *>(StripLeft(static_cast<const char *>(s)));
}

[[gnu::pure]] std::string_view
StripLeftView(std::string_view s) noexcept;

/** Moves @p end back over whitespace, never before @p start. */
[[gnu::pure]] const char *
StripRightEnd(const char *start, const char *end) noexcept;

/** Cuts the trailing whitespace in place and returns the new length. */
std::size_t
StripRight(char *s) noexcept;

[[gnu::pure]] std::string_view
StripRightView(std::string_view s) noexcept;

/** Both ends. */
[[gnu::pure]] std::string_view
StripString(std::string_view s) noexcept;
