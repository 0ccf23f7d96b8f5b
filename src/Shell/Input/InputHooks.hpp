#pragma once

namespace InputEvents {

/** Installs the hooks through which the main window, the InfoBoxes,
    the devices, the main timer and the exit code reach the input
    events, and the program's label state. */
void InstallHooks() noexcept;

} // namespace InputEvents
