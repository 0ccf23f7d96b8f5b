#pragma once

#include "Foundation/Util/Hook.hpp"

class MultipleDevices;
class DeviceDescriptor;
class OperationEnvironment;
struct Declaration;
struct LoggerSettings;
struct Waypoint;

/**
 * Offers the declaration to every ready slot that can declare, each
 * after a yes/no question, and reports the outcome per slot in a message
 * box.  UI thread.
 *
 * @param home the home waypoint; may be null
 */
void
DeclareTaskToDevices(MultipleDevices &devices, const Declaration &declaration,
                     const Waypoint *home);

/**
 * The interactive download from a recorder slot that the caller
 * borrowed: pick a flight, download it, offer another.  The drivers'
 * dialogs install it.  Default: nothing happens.
 */
// Installed by InstallDeviceDriverHooks() (DeviceDriver/InstallDeviceDriverHooks.cpp).
inline Hook<void(DeviceDescriptor &device, OperationEnvironment &env)>
run_interactive_flight_download{[](DeviceDescriptor &, OperationEnvironment &) {}};

/**
 * The automatic download of new flights from recorder @p recorder (0 or
 * 1), from a slot that the caller borrowed.  The flight recorder
 * installs it.  Default: nothing is downloaded (false).
 */
// Installed by Startup() (Shell/Startup.cpp).
inline Hook<bool(DeviceDescriptor &device, unsigned recorder,
                 OperationEnvironment &env)>
run_automatic_flight_download{
  [](DeviceDescriptor &, unsigned, OperationEnvironment &) { return false; }};

/**
 * Downloads flights from the slot that the logger settings name for
 * recorder @p recorder (0 or 1).  @p automatic suppresses every message
 * box here.  UI thread.
 *
 * @return the result of the download flow; false when none ran
 */
bool
DownloadFlightsFromDevice(MultipleDevices &devices, const LoggerSettings &logger,
                          unsigned recorder, bool automatic);
