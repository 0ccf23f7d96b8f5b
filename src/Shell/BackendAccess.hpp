#pragma once

#include "Foundation/Util/Hook.hpp"

struct ComputerSettings;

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

/**
 * The settings actions' push: the task manager takes the glide polar,
 * the calculation thread the polar part (and runs once).
 */
void
PushComputerSettingsToBackend(const ComputerSettings &settings) noexcept;

/** A computer setting changed: the next tick forces a calculation. */
void
MarkComputerSettingsDirty() noexcept;

/**
 * The UI's computer settings to the device blackboard, the UI
 * blackboard and the calculation thread.
 */
void
SendComputerSettings() noexcept;

/** Registers the configured devices (step "Starting devices"); the
    device manager installs the real one.  Default: none. */
inline Hook<bool()> register_devices{[] { return false; }};

/** Whether the start-up registered any device. */
[[gnu::pure]] bool
HaveDevices() noexcept;

/** Opens every registered device; called on the first main-timer
    tick.  Default: nothing. */
inline Hook<void()> open_all_devices{[] {}};

/** Closes every device at shutdown.  Default: nothing. */
inline Hook<void()> close_all_devices{[] {}};
