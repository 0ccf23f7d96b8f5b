#include "MainTimer.hpp"
#include "BackendAccess.hpp"
#include "CommandLine.hpp"
#include "Components.hpp"
#include "OnlineServiceGlue.hpp"
#include "Input/InputEvents.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Time/UTCOffset.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "NetTracking/TIM/TIMGlue.hpp"
#include "NetTracking/TrackingGlue.hpp"
#include "RecordingReplay/Replay.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"

#include <SDL_power.h>

#include <ctime>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

void
WatchDevices(MultipleDevices *devices, bool registered_at_startup,
             const NMEAInfo &basic, MainTimerState &state,
             OperationEnvironment &env) noexcept
{
  /* a slot set up in the device editor after the start-up counts as
     well: it fails into the same reopen schedule */
  if (!registered_at_startup &&
      (devices == nullptr || !devices->HasAvailable()))
    return;

  const bool connected = bool(basic.alive);
  state.UpdateGpsWait(connected, connected && bool(basic.location_available));

  if (devices != nullptr)
    devices->AutoReopen(env);
}

static Replay *
GetReplay() noexcept
{
  return backend_components != nullptr
    ? backend_components->replay.get()
    : nullptr;
}

/** Does a real GPS (not a simulator, not the replay) have a usable fix? */
static bool
HaveLiveGPS() noexcept
{
  if (device_blackboard == nullptr)
    return false;

  const std::lock_guard lock{device_blackboard->mutex};
  for (unsigned i = 0; i < DeviceBlackboard::NUMDEV; ++i) {
    const NMEAInfo &d = device_blackboard->RealState(i);
    if (d.alive && d.location_available && d.gps.real &&
        !d.gps.simulator && !d.gps.replay)
      return true;
  }
  return false;
}

bool
ReplayGivesWayToGPS() noexcept
{
  return !GetCommandLineOptions().simulator && HaveLiveGPS();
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

bool
MainTimerState::UpdateBallastDump(PolarSettings &polar, unsigned dump_time,
                                  std::chrono::steady_clock::time_point now) noexcept
{
  if (!polar.ballast_timer_active) {
    ballast_dump_running = false;
    return false;
  }

  if (!ballast_dump_running) {
    ballast_dump_running = true;
    ballast_dump_last = now;
    return false;
  }

  const double dt =
    std::chrono::duration<double>(now - ballast_dump_last).count();
  ballast_dump_last = now;

  auto stop = [&]{
    ballast_dump_running = false;
    polar.ballast_timer_active = false;
  };

  if (dump_time == 0) {
    stop();
    return true;
  }

  GlidePolar &p = polar.glide_polar_task;
  if (p.GetBallastCapacity() > 0) {
    const double fraction = p.GetBallastFraction() - dt / dump_time;
    if (fraction < 0) {
      stop();
      p.SetBallastLitres(0);
    } else
      p.SetBallastFraction(fraction);
  } else {
    const double litres = p.GetBallastLitres();
    const double left = litres - litres * dt / dump_time;
    if (left < 0.5) {
      stop();
      p.SetBallastLitres(0);
    } else
      p.SetBallastLitres(left);
  }

  return true;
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

/** The GPS date and time when it is plausible, else the system clock. */
static TimePoint
NOTAMTime(const NMEAInfo &basic) noexcept
{
  const BrokenDateTime &t = basic.date_time_utc;
  if (basic.time_available && t.year >= 1800 && t.year <= 2500 &&
      t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31)
    return t.ToUnixTime();
  return std::chrono::system_clock::now();
}

/** The UTC offset from its source, at most every 30 s. */
static void
UpdateUTCOffset(MainTimerState &state, ComputerSettings &settings,
                std::chrono::steady_clock::time_point now)
{
  if (settings.utc_offset.mode != uint8_t(UTCOffsetSource::MANUAL) &&
      (!state.utc_offset_checked ||
       now >= state.last_utc_offset_check + std::chrono::seconds{30})) {
    state.utc_offset_checked = true;
    state.last_utc_offset_check = now;
    const RoughTimeDelta offset = GetUTCOffsetMinutes(settings.utc_offset);
    if (offset != settings.utc_offset.offset)
      settings.utc_offset.offset = offset;
  }
}

/** The ballast drains while the dump runs; the back-end gets the
    polar. */
static void
DumpBallast(MainTimerState &state, ComputerSettings &settings,
            std::chrono::steady_clock::time_point now)
{
  if (state.UpdateBallastDump(settings.polar, settings.plane.dump_time, now)) {
    settings.polar.glide_polar_task.Update();
    PushComputerSettingsToBackend(settings);
  }
}

/** The device blackboard's basic record, copied under its lock. */
static NMEAInfo
CopyBasic()
{
  const std::lock_guard lock{device_blackboard->mutex};
  return device_blackboard->Basic();
}

static void
UpdateAutoBugs(MainTimerState &state, ComputerSettings &settings)
{
  const DerivedInfo &calculated = GetUIBlackboard().Calculated();
  if (const auto bugs =
        state.UpdateAutoBugs(calculated.flight.flying,
                             calculated.flight.flight_time,
                             settings.polar.auto_bugs, settings.polar.bugs))
    SettingsActions::SetBugs(settings, *bugs, true);
}

static void
UpdateSystemClock(MainTimerState &state, const ComputerSettings &settings,
                  const NMEAInfo &basic)
{
  state.UpdateSystemClock(basic,
                          settings.set_system_time_from_gps,
                          GetCommandLineOptions().simulator,
                          GetRealSystemClockSetter());
}

/** The simulator advances once a second unless a replay runs. */
static void
StepSimulator(MainTimerState &state, std::chrono::steady_clock::time_point now)
{
  if (const auto *replay = GetReplay(); replay != nullptr && replay->IsActive())
    state.last_simulator_step = now;
  else if (state.last_simulator_step ==
             std::chrono::steady_clock::time_point{} ||
           now - state.last_simulator_step >
             std::chrono::nanoseconds{999999999}) {
    const bool first =
      state.last_simulator_step == std::chrono::steady_clock::time_point{};
    state.last_simulator_step = now;
    if (!first)
      device_blackboard->ProcessSimulation();
  }
}

/** Fly mode: the devices' tick, the replay's end at a real fix, the
    GPS waits and the reopen schedule. */
static void
TickDevices(MainTimerState &state, const NMEAInfo &basic)
{
  auto *devices =
    backend_components != nullptr ? backend_components->devices.get() : nullptr;
  if (devices != nullptr)
    devices->Tick();

  /* a real fix ends a replay */
  if (auto *replay = GetReplay();
      replay != nullptr && replay->IsActive() && HaveLiveGPS()) {
    LogString("Real GPS fix: replay stopped");
    replay->Stop();
  }

  static PopupOperationEnvironment env;
  WatchDevices(devices, HaveDevices(), basic, state, env);
}

/** Live tracking with the current settings, then the Thermal
    Information Map while it is switched on. */
static void
UpdateTracking(const ComputerSettings &settings)
{
  if (TrackingGlue *tracking = GetTrackingGlue()) {
    tracking->SetSettings(settings.tracking);
    tracking->OnTimer(GetUIBlackboard().Basic(), GetUIBlackboard().Calculated());
  }
  if (TIMGlue *tim = GetTIMGlue(); tim != nullptr && settings.weather.enable_tim)
    tim->OnTimer(GetUIBlackboard().Basic());
}

/** The NOTAM settings, then the refresh decision for the GPS position
    at the GPS time when it is plausible. */
static void
UpdateNOTAMs(const ComputerSettings &settings)
{
  if (NOTAMGlue *notam = GetNOTAMGlue()) {
    try {
      notam->SetSettings(settings.airspace.notam);
      const NMEAInfo &ui_basic = GetUIBlackboard().Basic();
      if (settings.airspace.notam.enabled && ui_basic.location_available)
        notam->OnTimer(ui_basic.location, NOTAMTime(ui_basic));
    } catch (const std::exception &e) {
      LogFormat("NOTAM: OnTimer failed: {}", e.what());
    } catch (...) {
      LogString("NOTAM: OnTimer failed");
    }
  }
}

/* the InfoBoxes are no job of this: the main window refreshes them
   after it */
void
ProcessTimer()
{
  auto &state = GetMainTimerState();
  if (device_blackboard == nullptr)
    return;

  const auto now = std::chrono::steady_clock::now();

  /* stale device data */
  device_blackboard->ExpireWallClock();
  SendComputerSettings();

  ComputerSettings &settings = GetComputerSettings();
  UpdateUTCOffset(state, settings, now);
  DumpBallast(state, settings, now);
  const NMEAInfo basic = CopyBasic();
  UpdateAutoBugs(state, settings);
  InputEvents::ProcessTimer();
  UpdateSystemClock(state, settings, basic);
  if (GetCommandLineOptions().simulator)
    StepSimulator(state, now);
  else
    TickDevices(state, basic);

  UpdateTracking(settings);
  UpdateNOTAMs(settings);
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
