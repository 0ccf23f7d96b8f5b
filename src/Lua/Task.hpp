#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "Task/Manager/TaskCommonStats.hpp"

#include <optional>
#include <string_view>

struct MoreData;
struct DerivedInfo;

namespace Lua {

/** What the task keys need of the task manager beside the calculated
    record; nothing of it without a task manager. */
struct TaskManagerFigures {
  TaskCommonStats stats;
  /** the start's maximum height, m; 0 when it has none */
  unsigned max_start_height = 0;
  std::optional<GeoPoint> active_waypoint;
};

/**
 * The task key @p key that comes from the task manager's figures, or
 * nothing when it is not available (or not such a key).
 */
std::optional<double>
GetTaskManagerKey(std::string_view key, const TaskManagerFigures &figures,
                  const MoreData &basic, const DerivedInfo &calculated) noexcept;

/** Whether @p key is one of GetTaskManagerKey()'s keys. */
bool
IsTaskManagerKey(std::string_view key) noexcept;

} // namespace Lua
