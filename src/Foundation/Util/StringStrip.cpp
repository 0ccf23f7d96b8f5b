#include "StringStrip.hpp"

#include <cstring>

namespace {

/* True when all four bytes at @p p are whitespace; four at a time keeps
   long runs of padding cheap. */
inline bool
AllWhitespace4(const char *p) noexcept
{
  return IsWhitespaceOrNull(p[0]) && IsWhitespaceOrNull(p[1]) &&
    IsWhitespaceOrNull(p[2]) && IsWhitespaceOrNull(p[3]);
}

} // namespace

const char *
StripLeft(const char *s) noexcept
{
  while (*s != 0 && IsWhitespaceOrNull(*s))
    ++s;
  return s;
}

std::string_view
StripLeftView(std::string_view s) noexcept
{
  const char *p = s.data();
  const char *const end = p + s.size();

  while (end - p >= 4 && AllWhitespace4(p))
    p += 4;
  while (p != end && IsWhitespaceOrNull(*p))
    ++p;

  return {p, std::size_t(end - p)};
}

const char *
StripRightEnd(const char *start, const char *end) noexcept
{
  while (end - start >= 4 && AllWhitespace4(end - 4))
    end -= 4;
  while (end > start && IsWhitespaceOrNull(end[-1]))
    --end;
  return end;
}

std::size_t
StripRight(char *s) noexcept
{
  char *end = const_cast<char *>(StripRightEnd(s, s + std::strlen(s)));
  *end = 0;
  return end - s;
}

std::string_view
StripRightView(std::string_view s) noexcept
{
  const char *end = StripRightEnd(s.data(), s.data() + s.size());
  return {s.data(), std::size_t(end - s.data())};
}

std::string_view
StripString(std::string_view s) noexcept
{
  return StripRightView(StripLeftView(s));
}
