#pragma once

#include "Foundation/Util/Hook.hpp"
#include "Foundation/Util/TestSeam.hpp"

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
 * Called before each start-up step with its number; false stops the
 * start there as if it had been cancelled.  Default: go on.  Tests and
 * the start-up benchmark install their own.
 */
inline TestSeam<bool(unsigned step)> startup_step_hook{[](unsigned) {
  return true;
}};

/** Called after each data step with its name and its time in ms
    (benchmark).  Default: nothing. */
inline TestSeam<void(const char *step, double ms)> startup_step_timing{
  [](const char *, double) {}};
