#include "ConditionMonitors.hpp"
#include "GlideComputer/TaskGlue.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/SunEphemeris.hpp"
#include "Task/AbstractTask.hpp"

#include <cmath>
#include <initializer_list>

void
ConditionMonitor::Update(const ConditionMonitorInput &input) noexcept
{
  if (!input.calculated.flight.flying)
    return;

  const double now = input.basic.time;
  if (now < 0)
    return;

  bool first = false;
  if (last_check >= 0 && now >= last_check) {
    if (now < last_check + check_interval)
      return;
  } else {
    /* the first run, or the clock went back */
    first = true;
    last_notification = -1;
  }

  last_check = now;
  const bool condition = Evaluate(input);

  const bool notification_due = last_notification < 0 ||
    now < last_notification ||
    now >= last_notification + notification_interval;

  if (condition && notification_due) {
    if (!first) {
      last_notification = now;
      if (announce)
        Announce();
    }
    RememberState();
  } else if (first)
    RememberState();
}

bool
ConditionMonitorWind::Evaluate(const ConditionMonitorInput &input) noexcept
{
  const DerivedInfo &calculated = input.calculated;
  wind = calculated.wind_available ? calculated.wind : SpeedVector::Zero();

  if (std::fabs(wind.norm - last_wind.norm) > 2.5)
    return true;

  return wind.norm > 5 &&
    std::fabs((wind.bearing - last_wind.bearing).AsDelta().Degrees()) > 45;
}

void
ConditionMonitorWind::Announce() noexcept
{
  AddStatusMessage(TranslateText("Significant wind change"));
}

void
ConditionMonitorWind::RememberState() noexcept
{
  last_wind = wind;
}

bool
ConditionMonitorFinalGlide::Evaluate(const ConditionMonitorInput &input) noexcept
{
  const TaskStats &stats = input.calculated.task_stats;
  if (!input.calculated.flight.flying || !stats.task_valid)
    return false;

  const GlideResult &solution = stats.total.solution_remaining;
  filtered = 0.2 * solution.altitude_difference + 0.8 * filtered;

  if (solution.IsFinalGlide()) {
    notification_interval = 60;
    if ((saved < -50 && filtered > 1) || (filtered < -50 && saved > 1)) {
      saved = filtered;
      return true;
    }
    return false;
  }

  notification_interval = 300;
  if (filtered > 50 && saved < -50)
    return true;
  if (filtered < -50)
    saved = filtered;
  return false;
}

void
ConditionMonitorFinalGlide::Announce() noexcept
{
  if (filtered > 1)
    queue_glide_computer_event(GCE_FLIGHTMODE_FINALGLIDE_ABOVE);
  else if (filtered < -1)
    queue_glide_computer_event(GCE_FLIGHTMODE_FINALGLIDE_BELOW);
}

void
ConditionMonitorFinalGlide::RememberState() noexcept
{
  saved = filtered;
}

bool
ConditionMonitorSunset::Evaluate(const ConditionMonitorInput &input) noexcept
{
  const MoreData &basic = input.basic;
  const TaskStats &stats = input.calculated.task_stats;

  if (!basic.location_available || !basic.time_available ||
      !static_cast<const BrokenDate &>(basic.date_time_utc).IsPlausible() ||
      !input.calculated.flight.flying || !basic.gps.real ||
      !stats.task_valid || stats.task_finished)
    return false;

  const auto sun = SunEphemeris::CalcSunTimes(basic.location,
                                              basic.date_time_utc,
                                              input.settings.GetUTCOffset());
  const double sunset = sun.time_of_sunset;
  if (std::isnan(sunset))
    return false;

  const double now = basic.time + input.settings.GetUTCOffset().count() * 60.;
  const double remaining = std::max(stats.total.time_remaining_now, 0.);
  return now / 3600 < sunset && sunset < (now + remaining) / 3600;
}

void
ConditionMonitorSunset::Announce() noexcept
{
  AddStatusMessage(TranslateText("Expect arrival past sunset"));
}

bool
ConditionMonitorAATTime::Evaluate(const ConditionMonitorInput &input) noexcept
{
  const TaskCommonStats &common = input.task.common_stats;
  const TaskStats &ordered = input.calculated.ordered_task_stats;

  if (!input.calculated.flight.flying ||
      common.task_mode != TaskType::Ordered ||
      !ordered.task_valid || !ordered.has_targets ||
      !ordered.start.HasStarted() || !common.active_has_next ||
      ordered.task_finished)
    return false;

  /* estimated total time below the minimum time: both less the time
     elapsed */
  return ordered.total.time_remaining_now < common.aat_time_remaining;
}

void
ConditionMonitorAATTime::Announce() noexcept
{
  AddStatusMessage(TranslateText("Expect early task arrival"));
}

bool
ConditionMonitorGlideTerrain::Evaluate(const ConditionMonitorInput &input) noexcept
{
  const DerivedInfo &calculated = input.calculated;
  return calculated.flight.flying && calculated.task_stats.task_valid &&
    calculated.task_stats.total.solution_remaining.IsFinalGlide() &&
    calculated.terrain_warning_location.IsValid();
}

void
ConditionMonitorGlideTerrain::Announce() noexcept
{
  queue_glide_computer_event(GCE_FLIGHTMODE_FINALGLIDE_TERRAIN);
}

bool
ConditionMonitorLandableReachable::Evaluate(const ConditionMonitorInput &input) noexcept
{
  if (!input.calculated.flight.flying)
    return false;

  now_reachable = input.task.common_stats.landable_reachable;
  return !now_reachable && last_reachable;
}

void
ConditionMonitorLandableReachable::Announce() noexcept
{
  queue_glide_computer_event(GCE_LANDABLE_UNREACHABLE);
}

void
ConditionMonitorLandableReachable::RememberState() noexcept
{
  last_reachable = now_reachable;
}

void
ConditionMonitorSet::Update(const ConditionMonitorInput &input) noexcept
{
  wind.Update(input);
  final_glide.Update(input);
  sunset.Update(input);
  aat_time.Update(input);
  glide_terrain.Update(input);
  landable_reachable.Update(input);
}

void
ConditionMonitorSet::SetAnnounce(bool on) noexcept
{
  for (ConditionMonitor *m : std::initializer_list<ConditionMonitor *>{
         &wind, &final_glide, &sunset, &aat_time, &glide_terrain,
         &landable_reachable})
    m->SetAnnounce(on);
}
