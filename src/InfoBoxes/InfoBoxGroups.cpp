#include "InfoBoxGroups.hpp"
#include "InfoBoxFactory.hpp"
#include "InfoBoxLayout.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

/** Copies @p text whole or not at all, keeping room for the
    terminator. */
bool
AppendWhole(char *buffer, std::size_t capacity, std::size_t &length,
            const char *text) noexcept
{
  const std::size_t n = std::strlen(text);
  if (length + n + 1 > capacity)
    return false;

  std::memcpy(buffer + length, text, n);
  length += n;
  buffer[length] = '\0';
  return true;
}

} // namespace

const char *
FormatInfoBoxGroups(std::uint32_t mask, char *buffer,
                    std::size_t capacity) noexcept
{
  if (mask == ALL_INFOBOX_GROUPS)
    return TranslateText("All");
  if (mask == 0)
    return TranslateText("None");
  if (capacity == 0)
    return "";

  buffer[0] = '\0';
  std::size_t length = 0;
  bool first = true;
  for (unsigned i = 0; i < 12; ++i) {
    if ((mask & (std::uint32_t{1} << i)) == 0)
      continue;

    if (!first && !AppendWhole(buffer, capacity, length, ", "))
      break;
    first = false;

    if (!AppendWhole(buffer, capacity, length,
                     TranslateText(InfoBoxFactory::GetGroupName(i))))
      break;
  }

  return buffer;
}

bool
IsVerticalInfoBoxArrangement(const InfoBoxLayout::Layout &layout) noexcept
{
  std::vector<int> xs, ys;
  for (unsigned i = 0; i < layout.count; ++i) {
    const PixelRect &rc = layout.positions[i];
    const int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
    if (std::find(xs.begin(), xs.end(), x) == xs.end())
      xs.push_back(x);
    if (std::find(ys.begin(), ys.end(), y) == ys.end())
      ys.push_back(y);
  }

  return xs.size() < ys.size();
}
