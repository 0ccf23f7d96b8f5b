#pragma once

#include "Foundation/Util/Hook.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

struct NMEAInfo;
struct PolarSettings;
struct BrokenDateTime;
struct MainTimerState;
class MultipleDevices;
class OperationEnvironment;

/** The shell's work on every main-timer tick (UI thread). */
void
ProcessTimer();

/**
 * Whether a replay started now gives way at the next main-timer tick: in
 * fly mode, a real GPS (not the simulator, not the replay) has a usable
 * fix.
 */
bool
ReplayGivesWayToGPS() noexcept;

/** Sets the machine's clock. */
class SystemClockSetter {
public:
  virtual ~SystemClockSetter() noexcept = default;

  /** Whether the process may set the clock (CAP_SYS_TIME). */
  virtual bool MaySetClock() noexcept = 0;

  virtual bool SetClock(const BrokenDateTime &utc) noexcept = 0;
};

/** The real one: clock_settime(CLOCK_REALTIME). */
SystemClockSetter &
GetRealSystemClockSetter() noexcept;

/** The power supply's state. */
struct PowerInfo {
  enum class Source : std::uint8_t { UNKNOWN, BATTERY, MAINS } source;

  /** 0..100; 255 when undetermined */
  unsigned percent;
};

class PowerSource {
public:
  virtual ~PowerSource() noexcept = default;
  virtual PowerInfo Read() noexcept = 0;
};

/** The real one: SDL_GetPowerInfo(). */
PowerSource &
GetRealPowerSource() noexcept;

/** Queues a glide-computer/input event such as "GPS_CONNECTION_WAIT". */
// Installed by the input events: their glide-computer queue.
inline Hook<void(const char *event)> queue_gce_event{[](const char *) {}};

/**
 * The battery check of every tick: on battery at 1..9 % "Battery low"
 * is shown at most every 300 s; above 9 % the warning time is reset.
 */
void
CheckBattery(std::chrono::steady_clock::time_point &last_warning,
             PowerSource &source, std::chrono::steady_clock::time_point now);

/**
 * The timer state that lives for the whole process (not reset by a
 * restart).
 */
struct MainTimerState {
  bool system_time_set = false;
  bool last_connected = false, last_fix = false;
  bool connection_wait_raised = false;

  /**
   * Sets the machine clock from the GPS once per connection: only with
   * "SetSystemTimeFromGPS", a real receiver, a fix and a plausible date
   * and time, never in the simulator and never without the right (which
   * is logged once per connection).
   */
  void UpdateSystemClock(const NMEAInfo &basic, bool set_from_gps,
                         bool simulator, SystemClockSetter &setter) noexcept;

  /**
   * The automatic bugs: every full hour of flight with "AutoBugs" on the
   * factor drops by 0.01, never below 0.7.  Returns the new factor when
   * it changed (for SetBugs(), which also tells the devices).
   */
  std::optional<double> UpdateAutoBugs(bool flying, double flight_time,
                                       bool auto_bugs, double bugs) noexcept;

  /** The GPS wait events of a tick in fly mode, with devices present. */
  void UpdateGpsWait(bool connected, bool fix) noexcept;

  /**
   * One step of the ballast dump: the ballast drains in @p dump_time
   * seconds (0 stops at once); the dump flag is cleared when it ends.
   * Returns whether the polar changed hands (after every step).
   */
  bool UpdateBallastDump(PolarSettings &polar, unsigned dump_time,
                         std::chrono::steady_clock::time_point now) noexcept;

  bool utc_offset_checked = false;
  std::chrono::steady_clock::time_point last_utc_offset_check{};

  std::chrono::steady_clock::time_point last_simulator_step{};

private:
  bool no_right_logged = false;

  /** flight time of the last automatic bugs step */
  double last_bugs_step = 0;

  bool ballast_dump_running = false;
  std::chrono::steady_clock::time_point ballast_dump_last{};
};

MainTimerState &
GetMainTimerState() noexcept;

/**
 * The device part of a tick in fly mode: the GPS wait events and the
 * reopen schedule, when the start-up registered a device or a slot is
 * configured now (set up in the device editor later).
 */
void
WatchDevices(MultipleDevices *devices, bool registered_at_startup,
             const NMEAInfo &basic, MainTimerState &state,
             OperationEnvironment &env) noexcept;
