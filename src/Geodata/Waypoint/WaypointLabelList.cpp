#include "WaypointLabelList.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <algorithm>
#include <string_view>

void
WaypointLabelList::Add(const char *name, int x, int y, uint8_t style,
                       std::optional<int> arrival_height, bool in_task,
                       bool is_airport, bool is_landable, bool is_watched)
{
  if (x < left || x > right || y < top || y > bottom)
    return;

  if (labels.size() >= MAX_LABELS)
    return;

  Label &label = labels.emplace_back();
  CopyTruncateString(label.name, sizeof(label.name),
                     name != nullptr ? std::string_view{name} : std::string_view{});
  label.x = x;
  label.y = y;
  label.style = style;
  label.arrival_height = arrival_height;
  label.in_task = in_task;
  label.is_airport = is_airport;
  label.is_landable = is_landable;
  label.is_watched = is_watched;
}

void
WaypointLabelList::Sort() noexcept
{
  std::sort(labels.begin(), labels.end(), [](const Label &a, const Label &b) {
    if (a.in_task != b.in_task)
      return a.in_task;
    if (a.is_airport != b.is_airport)
      return a.is_airport;
    if (a.is_landable != b.is_landable)
      return a.is_landable;
    if (a.is_watched != b.is_watched)
      return a.is_watched;
    if (a.arrival_height.has_value() != b.arrival_height.has_value())
      return a.arrival_height.has_value();
    return a.arrival_height.has_value() && *a.arrival_height > *b.arrival_height;
  });
}
