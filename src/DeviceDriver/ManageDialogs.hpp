#pragma once

class DeviceDescriptor;

/**
 * Opens the management dialog of the slot's driver by its name:
 * "FLARM" (with the slot reserved while it is open; closing enables NMEA
 * again), "GDL90", "Stratux", "Larus", "LX" (the dialog its identity flags
 * choose, with the slot reserved) "CAI 302", "BlueFly" and "Vega" (reserved), "RemoteStick" and
 * "RotaryPanel" (reserved; the dialog returns the slot).  UI thread.
 *
 * @return false when the driver has no dialog here, or the slot could
 * not be reserved
 */
bool
ShowManageDialogByDriver(DeviceDescriptor &device);
