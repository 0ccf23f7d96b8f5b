#pragma once

/**
 * The device dialogs: the "Device" event ("list") opens the device
 * list; the flight download picks its flight from a list; the Vega
 * demo dialog ("AdjustVarioFilter xdemo") writes to the program's Vega
 * slots.
 */
void
InstallDeviceDialogs() noexcept;
