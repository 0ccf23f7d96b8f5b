#include "TrackingSettings.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

bool
OwnFlarmIdList::Contains(FlarmId id) const noexcept
{
  return std::find(begin(), end(), id) != end();
}

bool
OwnFlarmIdList::Add(FlarmId id) noexcept
{
  if (count >= MAX || Contains(id))
    return false;

  ids[count++] = id;
  return true;
}

bool
OwnFlarmIdList::operator==(const OwnFlarmIdList &other) const noexcept
{
  return std::equal(begin(), end(), other.begin(), other.end());
}

static constexpr bool
IsBlank(char ch) noexcept
{
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' ||
    ch == '\f' || ch == '\v';
}

static std::string_view
Strip(std::string_view s) noexcept
{
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

OwnFlarmIdList
ParseFlarmIdList(std::string_view text) noexcept
{
  OwnFlarmIdList list;

  while (list.count < OwnFlarmIdList::MAX) {
    const auto comma = text.find(',');
    const std::string_view token = Strip(text.substr(0, comma));

    if (!token.empty() && token.size() <= 15) {
      std::uint64_t value = 0;
      const auto [end, error] =
        std::from_chars(token.data(), token.data() + token.size(), value, 16);
      if (error == std::errc{} && end == token.data() + token.size() &&
          value != 0 && value <= 0xffffffffu)
        list.Add(FlarmId(std::uint32_t(value)));
    }

    if (comma == std::string_view::npos)
      break;
    text.remove_prefix(comma + 1);
  }

  return list;
}

StaticString<72>
FormatFlarmIdList(const OwnFlarmIdList &list) noexcept
{
  StaticString<72> result;
  std::size_t length = 0;
  for (const FlarmId id : list) {
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof(buffer), length > 0 ? ",%X" : "%X",
                                unsigned(id.GetValue()));
    if (n < 0 || length + std::size_t(n) >= result.capacity())
      break;
    result += buffer;
    length += std::size_t(n);
  }
  return result;
}
