#pragma once

#include "Foundation/Util/Hook.hpp"

struct NMEAInfo;
struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
struct TrafficList;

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
 * The audio vario update of the shell.  Default: no audio vario.
 */
// Not installed yet: the audio vario and sounds will install it.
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
// Not installed yet: live tracking will install it.
inline Hook<void(TrafficList &, const NMEAInfo &)> tracking_import_traffic{
  [](TrafficList &, const NMEAInfo &) {}};

/**
 * The IGC logger's tick from the idle step, with the logger time steps of
 * the settings.  Default: no logger.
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
