#pragma once

#include "Foundation/Util/Hook.hpp"
#include "Foundation/Util/TestSeam.hpp"

#include <cstdint>

namespace UI { class Display; }

/**
 * Builds one run of the program: the main window, the settings and the
 * profile, the data and the devices.  False when the start failed or was
 * cancelled (IsStartupCancelled() tells which).
 */
bool
Startup(UI::Display &display);

/** Takes down what Startup() built; safe after any failed start. */
void
Shutdown() noexcept;

/** Whether the user (or a termination signal) cancelled the start. */
[[gnu::pure]] bool
IsStartupCancelled() noexcept;

void
SetStartupCancelled(bool value) noexcept;

/**
 * The points at which start-up may be stopped, in the order they come,
 * each named for what follows it.
 */
enum class StartupPhase : std::uint8_t {
  MAIN_WINDOW,
  START_MODE,
  SETTINGS_DEFAULTS,
  DATA_LAYOUT,
  PROFILE,
  DATA_FOLDER,
  TERRAIN,
  DISCLAIMER,
  TOPOGRAPHY,
  WAYPOINTS,
  AIRSPACES,
  DEVICES,
  PROGRAM_STARTED,
};

/** The enumerator's name, for test traces and benchmark output. */
constexpr const char *
StartupPhaseName(StartupPhase phase) noexcept
{
  switch (phase) {
  case StartupPhase::MAIN_WINDOW:
    return "MAIN_WINDOW";
  case StartupPhase::START_MODE:
    return "START_MODE";
  case StartupPhase::SETTINGS_DEFAULTS:
    return "SETTINGS_DEFAULTS";
  case StartupPhase::DATA_LAYOUT:
    return "DATA_LAYOUT";
  case StartupPhase::PROFILE:
    return "PROFILE";
  case StartupPhase::DATA_FOLDER:
    return "DATA_FOLDER";
  case StartupPhase::TERRAIN:
    return "TERRAIN";
  case StartupPhase::DISCLAIMER:
    return "DISCLAIMER";
  case StartupPhase::TOPOGRAPHY:
    return "TOPOGRAPHY";
  case StartupPhase::WAYPOINTS:
    return "WAYPOINTS";
  case StartupPhase::AIRSPACES:
    return "AIRSPACES";
  case StartupPhase::DEVICES:
    return "DEVICES";
  case StartupPhase::PROGRAM_STARTED:
    return "PROGRAM_STARTED";
  }
  return "?";
}

/**
 * Called before each phase; false stops the start there as if it had
 * been cancelled.  Default: go on.  Tests and the terrain-load benchmark
 * install their own.
 */
inline TestSeam<bool(StartupPhase phase)> startup_step_hook{
  [](StartupPhase) { return true; }};

/** Called after each data step with its name and its time in ms
    (benchmark).  Default: nothing. */
inline TestSeam<void(const char *step, double ms)> startup_step_timing{
  [](const char *, double) {}};
