#include "Task.hpp"
#include "LuaState.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/GlideRatio.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Time/BrokenTime.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>

namespace Lua {

bool
IsTaskManagerKey(std::string_view key) noexcept
{
  for (std::string_view k : {"next_distance_nominal", "aat_time", "aat_time_delta",
                             "aat_speed", "aat_speed_max", "aat_speed_min",
                             "time_under_max_height"})
    if (key == k)
      return true;
  return false;
}

std::optional<double>
GetTaskManagerKey(std::string_view key, const TaskManagerFigures &f,
                  const MoreData &basic, const DerivedInfo &calculated) noexcept
{
  const TaskStats &ordered = calculated.ordered_task_stats;
  const auto when = [](bool available, double value) -> std::optional<double> {
    if (!available)
      return std::nullopt;
    return value;
  };

  if (key == "next_distance_nominal") {
    if (!f.active_waypoint || !calculated.task_stats.task_valid ||
        !basic.location_available)
      return std::nullopt;
    const double d = basic.location.Distance(*f.active_waypoint);
    return when(d >= 0, d);
  }

  const bool aat_running = ordered.has_targets && !ordered.task_finished;
  if (key == "aat_time")
    return when(aat_running, f.stats.aat_time_remaining);
  if (key == "aat_time_delta")
    return when(aat_running,
                ordered.total.time_planned - f.stats.aat_time_remaining);
  if (key == "aat_speed")
    return when(ordered.has_targets && f.stats.aat_speed_target > 0,
                f.stats.aat_speed_target);
  if (key == "aat_speed_max")
    return when(ordered.has_targets && f.stats.aat_speed_max > 0,
                f.stats.aat_speed_max);
  if (key == "aat_speed_min")
    return when(ordered.has_targets && ordered.task_valid &&
                f.stats.aat_speed_min > 0, f.stats.aat_speed_min);
  if (key == "time_under_max_height") {
    if (!ordered.task_valid || f.max_start_height == 0 ||
        f.stats.time_under_max_start_height < 0)
      return std::nullopt;
    const double t = basic.time - f.stats.time_under_max_start_height;
    return when(t >= 0, t);
  }
  return std::nullopt;
}

namespace {

std::optional<TaskManagerFigures>
ReadTaskManagerFigures() noexcept
{
  if (backend_components == nullptr ||
      backend_components->protected_task_manager == nullptr)
    return std::nullopt;

  auto &task_manager = *backend_components->protected_task_manager;
  try {
    TaskManagerFigures f;
    {
      ProtectedTaskManager::Lease lease(task_manager);
      f.stats = lease->GetCommonStats();
    }
    f.max_start_height =
      task_manager.GetOrderedTaskSettings().start_constraints.max_height;
    if (const auto wp = task_manager.GetActiveWaypoint())
      f.active_waypoint = wp->location;
    return f;
  } catch (...) {
    return std::nullopt;
  }
}

/* the time of day at the end of @p solution, seconds since midnight */
void
PushEta(lua_State *L, const DerivedInfo &calculated, const GlideResult &solution)
{
  const BrokenTime &now = calculated.date_time_local;
  if (!calculated.date_time_local_available || !now.IsPlausible()) {
    lua_pushnil(L);
    return;
  }
  const BrokenTime t = now.AddSeconds(std::int64_t(solution.time_elapsed));
  if (t.hour > 23 || t.minute > 59 || t.second > 59)
    lua_pushnil(L);
  else
    lua_pushinteger(L, t.hour * 3600 + t.minute * 60 + t.second);
}

double
AltitudeDifference(const GlideResult &solution) noexcept
{
  return solution.altitude_difference;
}

int
l_task_index(lua_State *L)
{
  const IndexKey is{L};
  if (!is)
    return 0;

  const MoreData &basic = GetUIBlackboard().Basic();
  const DerivedInfo &calculated = GetUIBlackboard().Calculated();
  const TaskStats &stats = calculated.task_stats;
  const TaskStats &ordered = calculated.ordered_task_stats;
  const TaskSegmentStats &leg = stats.current_leg, &total = stats.total;
  const bool valid = stats.task_valid;
  const double leg_distance = leg.vector_remaining.distance;
  const bool leg_far = valid && leg_distance >= 0 && leg_distance > 10;

  if (is("bearing"))
    PushOptionalAngle(L, leg_far, leg.vector_remaining.bearing.Radians());
  else if (is("bearing_diff"))
    PushOptionalAngle(L, bool(basic.track_available) && leg_far,
                      leg.vector_remaining.bearing.Radians() - basic.track.Radians());
  else if (is("radial")) {
    double radial = leg.vector_remaining.bearing.Degrees() + 180;
    if (radial >= 360)
      radial -= 360;
    PushOptionalNumber(L, leg_far, radial);
  } else if (is("next_distance"))
    PushOptionalNumber(L, valid && leg_distance >= 0, leg_distance);
  else if (is("next_ete"))
    PushOptionalNumber(L, valid && leg.solution_remaining.IsOk(),
                       leg.solution_remaining.time_elapsed);
  else if (is("next_eta")) {
    if (valid && leg.solution_remaining.IsOk())
      PushEta(L, calculated, leg.solution_remaining);
    else
      lua_pushnil(L);
  } else if (is("next_altitude_diff"))
    PushOptionalNumber(L, valid && leg.solution_remaining.IsOk(),
                       AltitudeDifference(leg.solution_remaining));
  else if (is("nextmc0_altitude_diff"))
    PushOptionalNumber(L, valid && leg.solution_mc0.IsOk(),
                       AltitudeDifference(leg.solution_mc0));
  else if (is("next_altitude_require"))
    PushOptionalNumber(L, valid && leg.solution_remaining.IsOk(),
                       leg.solution_remaining.min_arrival_altitude +
                       leg.solution_remaining.height_glide);
  else if (is("next_altitude_arrival"))
    PushOptionalNumber(L, basic.HasAltitude() && valid && leg.solution_remaining.IsOk(),
                       basic.nav_altitude - leg.solution_remaining.height_glide);
  else if (is("next_gr"))
    PushOptionalNumber(L, valid && leg.gradient > 0 && IsValidGlideRatio(leg.gradient),
                       leg.gradient);
  else if (is("final_distance"))
    PushOptionalNumber(L, valid && leg_distance >= 0 &&
                       total.remaining.distance >= 0, total.remaining.distance);
  else if (is("final_ete"))
    PushOptionalNumber(L, valid && total.solution_remaining.IsOk(),
                       total.solution_remaining.time_elapsed);
  else if (is("final_eta")) {
    if (valid && total.solution_remaining.IsOk())
      PushEta(L, calculated, total.solution_remaining);
    else
      lua_pushnil(L);
  } else if (is("final_altitude_diff"))
    PushOptionalNumber(L, valid && total.solution_remaining.IsOk(),
                       AltitudeDifference(total.solution_remaining));
  else if (is("finalmc0_altitude_diff"))
    PushOptionalNumber(L, valid && total.solution_mc0.IsOk(),
                       AltitudeDifference(total.solution_mc0));
  else if (is("final_altitude_require"))
    PushOptionalNumber(L, valid && total.solution_remaining.IsOk(),
                       total.solution_remaining.min_arrival_altitude +
                       total.solution_remaining.height_glide);
  else if (is("task_speed"))
    PushOptionalNumber(L, valid && total.travelled.distance >= 0,
                       total.remaining_effective.speed);
  else if (is("task_speed_achieved"))
    PushOptionalNumber(L, valid && total.remaining_effective.distance >= 0,
                       total.travelled.speed);
  else if (is("task_speed_instant"))
    PushOptionalNumber(L, valid, stats.inst_speed_fast);
  else if (is("task_speed_hour"))
    PushOptionalNumber(L, stats.window.duration >= 0, stats.window.speed);
  else if (is("final_gr"))
    PushOptionalNumber(L, valid && total.gradient > 0 && IsValidGlideRatio(total.gradient),
                       total.gradient);
  else if (is("aat_distance"))
    PushOptionalNumber(L, ordered.has_targets && ordered.distance_nominal >= 0,
                       ordered.distance_nominal);
  else if (is("aat_distance_max"))
    PushOptionalNumber(L, ordered.has_targets, ordered.distance_max);
  else if (is("aat_distance_min"))
    PushOptionalNumber(L, ordered.has_targets, ordered.distance_min);
  else if (is("next_etevmg"))
    PushOptionalNumber(L, bool(basic.ground_speed_available) && valid &&
                       leg.remaining.distance > 0 && basic.ground_speed > 0,
                       leg.remaining.distance / basic.ground_speed);
  else if (is("final_etevmg"))
    PushOptionalNumber(L, bool(basic.ground_speed_available) && valid &&
                       total.remaining.distance > 0 && basic.ground_speed > 0,
                       total.remaining.distance / basic.ground_speed);
  else if (is("cruise_efficiency"))
    PushOptionalNumber(L, valid && total.time_elapsed >= 0, stats.cruise_efficiency);
  else if (IsTaskManagerKey(is.c_str())) {
    const auto figures = ReadTaskManagerFigures();
    const auto value = figures
      ? GetTaskManagerKey(is.c_str(), *figures, basic, calculated)
      : std::nullopt;
    if (value)
      lua_pushnumber(L, *value);
    else
      lua_pushnil(L);
  }
  else
    return 0;
  return 1;
}

} // namespace

void
InitTask(lua_State *L)
{
  NewIndexedTable(L, "task", l_task_index, nullptr);
}

} // namespace Lua
