#include "Task/Manager/TaskCommonStats.hpp"

void
TaskCommonStats::ResetTask() noexcept
{
  ordered_start_window.Clear();
  pev_start_window.Clear();
  landable_reachable = false;
  time_under_max_start_height = -1;
  aat_time_remaining = 0;
  aat_speed_target = aat_speed_max = aat_speed_min = -1;
  task_mode = TaskType::None;
  active_has_next = active_has_previous = false;
  next_is_last = previous_is_first = false;
  ordered_summary = TaskSummary{};
}

void
TaskCommonStats::Reset() noexcept
{
  ResetTask();
  vector_home = GeoVector::Invalid();
  V_block = V_dolphin = 0;
  risk_mc = 0;
  height_max_working = height_min_working = 0;
  height_fraction_working = 1;
}
