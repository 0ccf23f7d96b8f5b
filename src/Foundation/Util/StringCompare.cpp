#include "StringCompare.hpp"
#include "StringSplit.hpp"
#include "StringStrip.hpp"

bool
StringIsEqualIgnoreCase(std::string_view a, std::string_view b) noexcept
{
  if (a.size() != b.size())
    return false;

  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerASCII(a[i]) != ToLowerASCII(b[i]))
      return false;
  return true;
}

bool
StartsWithIgnoreCase(std::string_view s, std::string_view prefix) noexcept
{
  return s.size() >= prefix.size() &&
    StringIsEqualIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool
StringEndsWithIgnoreCase(std::string_view s, std::string_view suffix) noexcept
{
  return s.size() >= suffix.size() &&
    StringIsEqualIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

bool
IsUndefinedText(std::string_view s) noexcept
{
  s = StripString(s);
  return s.empty() || StringIsEqualIgnoreCase(s, "undefined");
}

std::string_view
FirstContentLine(std::string_view text) noexcept
{
  StringSplitter lines{text, '\n'};
  for (auto line = lines.Next(); !IsNullView(line); line = lines.Next()) {
    RemoveSuffix(line, "\r");
    if (!line.empty() && line.front() != '*')
      return line;
  }

  return {};
}
