#pragma once

#include "Foundation/Util/Hook.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

class MainWindow;
struct NMEAInfo;
struct BrokenDateTime;

/** Runs the UI event loop until the main window closes; returns 0. */
int
RunMainLoop(MainWindow &main_window);

/** The shell's work on every main-timer tick (UI thread). */
void
ProcessTimer();

/**
 * Stops the calculation thread while a caller changes data it reads;
 * always paired with ResumeAllThreads().  Nothing to stop until the
 * calculation thread exists.
 */
void
SuspendAllThreads() noexcept;

void
ResumeAllThreads() noexcept;

/** Forces one run of the calculation thread (when it exists). */
void
ForceCalculation() noexcept;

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

/** Called once per pass after the first frame was presented
    (benchmark).  Default: nothing. */
inline Hook<void()> first_frame_presented{[] {}};

/** Queues a glide-computer/input event such as "GPS_CONNECTION_WAIT". */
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

private:
  bool no_right_logged = false;

  /** flight time of the last automatic bugs step */
  double last_bugs_step = 0;
};

MainTimerState &
GetMainTimerState() noexcept;
