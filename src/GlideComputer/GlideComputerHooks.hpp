#pragma once

#include "Foundation/Util/Hook.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Geodata/Airspace/AirspaceInterceptSolution.hpp"

#include <array>
#include <cstdint>

struct NMEAInfo;
struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
struct TrafficList;
struct AirspaceInterceptSolution;

/** What the audio vario gets after each merge. */
struct AudioVarioInput {
  double vario;
  bool vario_available;
  bool circling;
  /** speed to fly minus true airspeed, m/s */
  double stf_difference;
  bool stf_available;
};

/**
 * The audio vario update of the shell, on the merge thread.  Default: no
 * audio vario.
 */
inline Hook<void(const AudioVarioInput &)> audio_vario_update{
  [](const AudioVarioInput &) {}};

/**
 * The main window's data notification (new basic or calculated data).
 * Default: nothing is shown.
 */
inline Hook<void()> send_data_notify{[] {}};

/**
 * The main window's vario-bar notification: the map redraws its vario bar
 * when the flag is set and the bar is shown.  Default: nothing.
 */
inline Hook<void(bool)> vario_bar_notify{[](bool) {}};

/**
 * The tracking glue's import of online traffic into the basic record,
 * under the blackboard lock.  Not installed means no tracking glue.
 */
inline Hook<void(TrafficList &, const NMEAInfo &)> tracking_import_traffic{
  [](TrafficList &, const NMEAInfo &) {}};

/**
 * The IGC logger's tick, on the merge thread without the blackboard lock:
 * once per completed fix, with the logger time steps of the settings.
 * Default: no logger.
 */
inline Hook<void(const MoreData &, const DerivedInfo &,
                 const ComputerSettings &)> logger_tick{
  [](const MoreData &, const DerivedInfo &, const ComputerSettings &) {}};

/**
 * Records the task-start event "STA" in the IGC logger; may throw (the
 * caller logs "Logger I/O error").  Default: no logger.
 */
inline Hook<void(const MoreData &)> logger_start_task{[](const MoreData &) {}};

/**
 * The aircraft entered a task point's zone: the IGC logger takes its
 * next fixes at one-second steps.  Default: no logger.
 */
inline Hook<void()> logger_fast_ticks{[] {}};

/**
 * The flight was reset: the IGC logger's tick forgets its last location
 * and fast steps (not the recording).  Default: no logger.
 */
inline Hook<void()> logger_reset{[] {}};

/**
 * Takes the trail's vario sample (time as whole seconds, vario) after the
 * merge released the blackboard lock.
 */
class TrailVarioSink {
public:
  virtual ~TrailVarioSink() noexcept = default;
  virtual void AddVarioSample(unsigned time, double vario) noexcept = 0;
};

class AirspaceWarningView;

/**
 * The strips that show the airspace warnings over the map (the warning
 * pop-up and the list of airspaces flown in by clearance).  Default:
 * none, the monitor only plays the sounds.
 */
inline Hook<AirspaceWarningView *()> airspace_warning_view{
  []() -> AirspaceWarningView * { return nullptr; }};

/**
 * Plays the sound of an airspace warning: the warning state (4 inside),
 * its intercept solution and the aircraft's altitude.  Default:
 * "IDR_WAV_AIRSPACE_INSIDE" inside, "IDR_WAV_AIRSPACE_ABOVE" when the
 * airspace is reached straight up from below, else
 * "IDR_WAV_AIRSPACE_NEAR", through #play_resource.  The shell's sound
 * replaces what is playing with the announcement.
 */
inline Hook<void(unsigned state, const AirspaceInterceptSolution &,
                 double altitude)>
play_airspace_warning_sound{
  [](unsigned state, const AirspaceInterceptSolution &solution,
     double altitude) {
    play_resource(state == 4 ? "IDR_WAV_AIRSPACE_INSIDE"
                  : (solution.elapsed_time >= 0 && solution.distance <= 0 &&
                     altitude < solution.altitude)
                  ? "IDR_WAV_AIRSPACE_ABOVE"
                  : "IDR_WAV_AIRSPACE_NEAR");
  }};

/** Up to three sound resources, spoken one after the other; null ends
    the list early. */
using TrafficAlarmSounds = std::array<const char *, 3>;

/**
 * The sounds of a traffic alarm: level, clock position (1..12, 0
 * unknown) and vertical position (1 level, 2 above, 3 below, 0 unknown).
 * Default: none.
 */
inline Hook<TrafficAlarmSounds(std::uint8_t level, std::uint8_t clock,
                               std::uint8_t vertical)> get_traffic_alarm_sounds{
  [](std::uint8_t, std::uint8_t, std::uint8_t) { return TrafficAlarmSounds{}; }};

/**
 * The task-advance monitor's check from the UI monitors (it offers to
 * advance or arm the task).  Default: nothing.
 */
// Installed by InstallWaypointDialogs() (Dialogs/Waypoint/Install.cpp).
inline Hook<void()> task_advance_monitor_check{[] {}};

/**
 * The MAT task monitor's check from the UI monitors (it offers to add a
 * turn point to a MAT task).  Default: nothing.
 */
// Installed by InstallWaypointDialogs() (Dialogs/Waypoint/Install.cpp).
inline Hook<void()> mat_task_monitor_check{[] {}};
