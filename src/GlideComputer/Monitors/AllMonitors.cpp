#include "AllMonitors.hpp"
#include "AirspaceWarningView.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Unordered/AlternateTask.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"

#include <fmt/format.h>

#include <algorithm>

using namespace std::chrono_literals;

AirspaceWarningMonitor::~AirspaceWarningMonitor() noexcept
{
  if (AirspaceWarningView *view = airspace_warning_view())
    view->OnMonitorGone(*this);
}

void
AirspaceWarningMonitor::Reset() noexcept
{
  timer.Cancel();
  repeat_counter = 0;
  if (const auto *warnings = GetAirspaceWarnings()) {
    const ProtectedAirspaceWarningManager::Lease lease(*warnings);
    last_serial = lease->GetSerial();
  }
}

void
AirspaceWarningMonitor::PlaySound(unsigned state,
                                  const AirspaceInterceptSolution &solution) noexcept
{
  play_airspace_warning_sound(state, solution,
                              blackboard.Basic().nav_altitude);
}

void
AirspaceWarningMonitor::Check() noexcept
{
  AirspaceWarningView *view = airspace_warning_view();
  auto *warnings = GetAirspaceWarnings();
  if (warnings == nullptr) {
    if (view != nullptr) {
      view->RemovePopup();
      view->RemoveCurrent();
    }
    return;
  }

  const bool shown = view != nullptr &&
    (view->IsPopupShown() || view->IsCurrentShown());

  /* copies only: the calculation thread waits for the exclusive lock
     while the lock is held */
  std::optional<AirspaceWarning> first;
  CurrentAirspaces current;
  {
    const ProtectedAirspaceWarningManager::Lease lease(*warnings);
    const unsigned serial = lease->GetSerial();
    if (!shown && serial == last_serial)
      return;
    last_serial = serial;

    for (const auto &w : *lease)
      if (w.IsActiveUnacknowledged()) {
        first.emplace(w);
        break;
      }

    if (!first)
      current = CollectCurrentAirspaces(*lease);
  }

  if (!first) {
    if (view == nullptr)
      return;
    if (!current.empty()) {
      view->RemovePopup();
      view->ShowCurrent(*this, *warnings, current);
    } else {
      view->RemovePopup();
      view->RemoveCurrent();
    }
    return;
  }

  const bool dialog = blackboard.GetUISettings().enable_airspace_warning_dialog;
  if (view != nullptr) {
    view->RemoveCurrent();
    if (dialog) {
      if (view->UpdatePopup(*first))
        return;
      view->ShowPopup(*this, *warnings, *first);
    }
  }

  ResetUserIdle();
  PlaySound(first->GetState(), first->GetSolution());

  if (dialog) {
    repeat_counter = 0;
    timer.Schedule(500ms);
  }
}

void
AirspaceWarningMonitor::OnTimer() noexcept
{
  const AirspaceWarningConfig &config =
    blackboard.GetComputerSettings().airspace;
  const auto *warnings = GetAirspaceWarnings();
  if (!config.repetitive_sound || warnings == nullptr)
    return;

  /* what the sound needs is copied under the lock and played after it
     is released: playing may take a while, and the calculation thread
     waits for the exclusive lock meanwhile */
  bool found = false;
  unsigned state = 0;
  AirspaceInterceptSolution solution = AirspaceInterceptSolution::Invalid();
  unsigned t = 1000;
  {
    const ProtectedAirspaceWarningManager::Lease lease(*warnings);
    for (const auto &w : *lease) {
      if (!w.IsActiveUnacknowledged())
        continue;

      if (!found) {
        found = true;
        state = w.GetState();
        solution = w.GetSolution();
      }

      if (w.GetState() == AirspaceWarning::INSIDE)
        t = 0;
      else if (const double e = w.GetSolution().elapsed_time; e >= 0)
        t = std::min(t, unsigned(e));
    }
  }

  if (!found) {
    timer.Cancel();
    repeat_counter = 0;
    return;
  }

  /* "WarnTime" 0 is accepted by the profile: count it as 1 s */
  const unsigned warning_time = std::max(config.warning_time, 1u);

  if (repeat_counter < (t * 3 / warning_time + 1) * 2) {
    ++repeat_counter;
  } else {
    PlaySound(state, solution);
    repeat_counter = 1;
  }
}

AllMonitors::AllMonitors(UIBlackboard &_blackboard,
                         ProtectedTaskManager *_task_manager) noexcept
  :blackboard(_blackboard), task_manager(_task_manager),
   limiter(*this, 500ms, 25ms),
   airspace_warnings(_blackboard)
{
  airspace_warnings.Reset();
  blackboard.AddListener(limiter);
}

AllMonitors::~AllMonitors() noexcept
{
  blackboard.RemoveListener(limiter);
}

void
AllMonitors::OnCalculatedUpdate(const MoreData &, const DerivedInfo &)
{
  Check();
}

void
AllMonitors::Check()
{
  CheckManualWind();
  airspace_warnings.Check();
  CheckStartSpeed();
  task_advance_monitor_check();
  mat_task_monitor_check();
  CheckTrafficAlarm();
  CheckAlternates();
}

void
AllMonitors::CheckAlternates() noexcept
{
  if (task_manager == nullptr)
    return;

  int id = -1;
  {
    ProtectedTaskManager::Lease lease(*task_manager);
    const auto &alternates = lease->GetAlternates();
    if (!alternates.empty() && alternates.front().waypoint != nullptr)
      id = int(alternates.front().waypoint->id);
  }

  if (id != last_alternate_id) {
    last_alternate_id = id;
    queue_glide_computer_event(GCE_ALTERNATE_CHANGED);
  }
}

void
AllMonitors::CheckManualWind() noexcept
{
  WindSettings &wind = blackboard.SetComputerSettings().wind;
  const DerivedInfo &calculated = blackboard.Calculated();
  if (wind.manual_wind_available && calculated.wind_available &&
      calculated.wind_available.IsNewerThan(wind.manual_wind_available))
    wind.manual_wind_available.Clear();
}

void
AllMonitors::CheckStartSpeed() noexcept
{
  const MoreData &basic = blackboard.Basic();
  const DerivedInfo &calculated = blackboard.Calculated();
  const TaskStats &ordered = calculated.ordered_task_stats;

  if (task_manager == nullptr || !calculated.flight.flying ||
      !ordered.task_valid || ordered.active_index != 0 || !ordered.inside_oz) {
    last_start_speed_message.reset();
    return;
  }

  if (!basic.ground_speed_available)
    return;

  StartConstraints start;
  {
    const ProtectedTaskManager::Lease lease(*task_manager);
    start = lease->GetOrderedTask().GetOrderedTaskSettings().start_constraints;
  }

  if (start.max_speed <= 0 || start.fai_start ||
      basic.ground_speed <= start.max_speed)
    return;

  const auto now = EventQueue::CurrentTime();
  if (last_start_speed_message &&
      now - *last_start_speed_message < START_SPEED_INTERVAL &&
      now >= *last_start_speed_message)
    return;

  last_start_speed_message = now;

  char speed[32], limit[32];
  FormatUserSpeed(basic.ground_speed, speed);
  FormatUserSpeed(start.max_speed, limit);
  const std::string text =
    fmt::format("{} ({} > {})", TranslateText("Maximum start speed exceeded"),
                speed, limit);
  AddStatusMessage(text.c_str());
}

void
AllMonitors::CheckTrafficAlarm() noexcept
{
  const MoreData &basic = blackboard.Basic();
  const FlarmStatus &status = basic.flarm.status;

  const std::uint8_t previous_level = last_alarm_level;
  const std::uint8_t level = status.available ? status.alarm_level : 0;
  last_alarm_level = level;

  if (!blackboard.GetUISettings().traffic.spoken_alerts) {
    last_alarm.reset();
    last_alarm_sound.reset();
    return;
  }

  const bool forced = level != 0 && level != 4 &&
    (previous_level == 0 || previous_level == 4 || previous_level < level);

  const auto alarm = status.CurrentAlarm();
  if (!alarm) {
    last_alarm.reset();
    return;
  }

  const auto now = EventQueue::CurrentTime();
  if (!forced) {
    if (last_alarm && *last_alarm == *alarm)
      return;
    if (last_alarm_sound && now - *last_alarm_sound < ALARM_REPEAT &&
        now >= *last_alarm_sound)
      return;
  }

  last_alarm = *alarm;
  last_alarm_sound = now;

  for (const char *name : get_traffic_alarm_sounds(alarm->level, alarm->clock,
                                                   alarm->vertical))
    if (name != nullptr)
      play_resource(name);
}
