#pragma once

/**
 * The device dialogs: the "Device" event ("list") opens the device
 * list; the flight download picks its flight from a list.
 */
void
InstallDeviceDialogs() noexcept;
