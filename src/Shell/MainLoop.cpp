#include "MainLoop.hpp"
#include "MainWindow.hpp"
#include "Components.hpp"
#include "ExitAction.hpp"
#include "CommandLine.hpp"
#include "Startup.hpp"
#include "OS/Signals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "FlightData/Blackboard/DeviceBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"

#include <SDL_power.h>

#include <ctime>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

int
RunMainLoop(MainWindow &main_window)
{
  auto *queue = EventQueue::GetInstance();
  if (queue == nullptr)
    return 0;

  main_window.RefreshIfInvalidated();
  first_frame_presented();

  /* a signal that came before the loop could see its event */
  if (IsTerminationRequested())
    SignalShutdown(true);

  UI::EventLoop loop(*queue, &main_window);
  SDL_Event event;
  while (main_window.IsDefined() && loop.Get(event))
    loop.Dispatch(event);

  return 0;
}

void
SuspendAllThreads() noexcept
{
  /* the calculation thread joins later; the map draws on the UI thread */
}

void
ResumeAllThreads() noexcept
{
}

void
ForceCalculation() noexcept
{
}

MainTimerState &
GetMainTimerState() noexcept
{
  static MainTimerState state;
  return state;
}

void
MainTimerState::UpdateSystemClock(const NMEAInfo &basic, bool set_from_gps,
                                  bool simulator,
                                  SystemClockSetter &setter) noexcept
{
  if (!basic.alive) {
    system_time_set = false;
    no_right_logged = false;
    return;
  }

  if (system_time_set || !set_from_gps || simulator || !basic.gps.real ||
      basic.gps.simulator || basic.gps.replay || !basic.location_available)
    return;

  /* a receiver with a fix but no date must not set a wrong clock */
  if (!basic.time_available || !basic.date_time_utc.IsPlausible())
    return;

  if (!setter.MaySetClock()) {
    if (!no_right_logged) {
      LogString("Not setting the system clock from GPS: no CAP_SYS_TIME");
      no_right_logged = true;
    }
    return;
  }

  if (setter.SetClock(basic.date_time_utc))
    system_time_set = true;
}

std::optional<double>
MainTimerState::UpdateAutoBugs(bool flying, double flight_time,
                               bool auto_bugs, double bugs) noexcept
{
  if (!flying) {
    last_bugs_step = 0;
    return std::nullopt;
  }

  if (!auto_bugs) {
    last_bugs_step = flight_time;
    return std::nullopt;
  }

  if (flight_time < last_bugs_step + 3600 || bugs <= 0.7)
    return std::nullopt;

  last_bugs_step = flight_time;
  return bugs < 0.71 ? 0.7 : bugs - 0.01;
}

void
MainTimerState::UpdateGpsWait(bool connected, bool fix) noexcept
{
  if (connected && fix) {
    connection_wait_raised = false;
  } else if (connected && !fix && (!last_connected || last_fix)) {
    queue_gce_event("GPS_FIX_WAIT");
  } else if (!connected && !last_connected && !connection_wait_raised) {
    connection_wait_raised = true;
    queue_gce_event("GPS_CONNECTION_WAIT");
  }

  last_connected = connected;
  last_fix = fix;
}

void
ProcessTimer()
{
  /*
   * In this order, each once its subsystem is wired: expiring stale
   * device data, pushing the settings, the UTC offset, the ballast dump,
   * the automatic bugs, the InfoBoxes, the input events, the pop-up.
   */

  auto &state = GetMainTimerState();
  if (device_blackboard == nullptr)
    return;

  NMEAInfo basic;
  {
    const std::lock_guard lock{device_blackboard->mutex};
    basic = device_blackboard->Basic();
  }


  /* system clock */
  state.UpdateSystemClock(basic,
                          GetComputerSettings().set_system_time_from_gps,
                          GetCommandLineOptions().simulator,
                          GetRealSystemClockSetter());

  /* the automatic bugs follow with the glide computer's flight state */

  /* fly mode: the device ticks follow with the device manager */
  if (!GetCommandLineOptions().simulator && HaveDevices()) {
    const bool connected = bool(basic.alive);
    state.UpdateGpsWait(connected, connected && bool(basic.location_available));
  }
}

void
CheckBattery(std::chrono::steady_clock::time_point &last_warning,
             PowerSource &source, std::chrono::steady_clock::time_point now)
{
  const PowerInfo info = source.Read();
  if (info.source != PowerInfo::Source::BATTERY ||
      info.percent < 1 || info.percent > 254)
    return;

  if (info.percent > 9) {
    last_warning = {};
    return;
  }

  if (last_warning == std::chrono::steady_clock::time_point{} ||
      now >= last_warning + std::chrono::seconds{300}) {
    last_warning = now;
    AddStatusMessage(TranslateText("Battery low"));
  }
}

namespace {

class RealClockSetter final : public SystemClockSetter {
public:
  bool MaySetClock() noexcept override {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
      return false;
    return (data[CAP_TO_INDEX(CAP_SYS_TIME)].effective &
            CAP_TO_MASK(CAP_SYS_TIME)) != 0;
  }

  bool SetClock(const BrokenDateTime &utc) noexcept override {
    struct tm tm{};
    tm.tm_year = utc.year - 1900;
    tm.tm_mon = utc.month - 1;
    tm.tm_mday = utc.day;
    tm.tm_hour = utc.hour;
    tm.tm_min = utc.minute;
    tm.tm_sec = utc.second;
    const struct timespec ts{timegm(&tm), 0};
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
      LogFormat("Setting the system clock failed: {}", errno);
      return false;
    }
    return true;
  }
};

class SdlPowerSource final : public PowerSource {
public:
  PowerInfo Read() noexcept override {
    int percent = -1;
    const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
    PowerInfo info{PowerInfo::Source::UNKNOWN,
                   percent >= 0 && percent <= 100 ? unsigned(percent) : 255u};
    if (state == SDL_POWERSTATE_ON_BATTERY)
      info.source = PowerInfo::Source::BATTERY;
    else if (state == SDL_POWERSTATE_CHARGING ||
             state == SDL_POWERSTATE_CHARGED ||
             state == SDL_POWERSTATE_NO_BATTERY)
      info.source = PowerInfo::Source::MAINS;
    return info;
  }
};

} // namespace

SystemClockSetter &
GetRealSystemClockSetter() noexcept
{
  static RealClockSetter setter;
  return setter;
}

PowerSource &
GetRealPowerSource() noexcept
{
  static SdlPowerSource source;
  return source;
}
