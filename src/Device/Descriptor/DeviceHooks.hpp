#pragma once

#include "Foundation/Util/Hook.hpp"

class PluggableOperationEnvironment;

#include <array>

/**
 * The glide-computer events: the codes of #queue_glide_computer_event,
 * each the index of its input-event name in #glide_computer_event_names.
 */
inline constexpr unsigned GCE_AIRSPACE_NEAR = 0;
inline constexpr unsigned GCE_AIRSPACE_ENTER = 1;
inline constexpr unsigned GCE_AIRSPACE_LEAVE = 2;
/** raised before every automatic reopen of a port */
inline constexpr unsigned GCE_COMMPORT_RESTART = 3;
inline constexpr unsigned GCE_FLARM_NOTRAFFIC = 4;
inline constexpr unsigned GCE_FLARM_TRAFFIC = 5;
inline constexpr unsigned GCE_FLARM_NEWTRAFFIC = 6;
inline constexpr unsigned GCE_FLIGHTMODE_CLIMB = 7;
inline constexpr unsigned GCE_FLIGHTMODE_CRUISE = 8;
inline constexpr unsigned GCE_FLIGHTMODE_FINALGLIDE = 9;
inline constexpr unsigned GCE_FLIGHTMODE_FINALGLIDE_TERRAIN = 10;
inline constexpr unsigned GCE_FLIGHTMODE_FINALGLIDE_ABOVE = 11;
inline constexpr unsigned GCE_FLIGHTMODE_FINALGLIDE_BELOW = 12;
inline constexpr unsigned GCE_GPS_CONNECTION_WAIT = 13;
inline constexpr unsigned GCE_GPS_FIX_WAIT = 14;
inline constexpr unsigned GCE_HEIGHT_MAX = 15;
inline constexpr unsigned GCE_LANDING = 16;
inline constexpr unsigned GCE_STARTUP_REAL = 17;
inline constexpr unsigned GCE_STARTUP_SIMULATOR = 18;
inline constexpr unsigned GCE_TAKEOFF = 19;
inline constexpr unsigned GCE_TASK_NEXTWAYPOINT = 20;
inline constexpr unsigned GCE_TASK_START = 21;
inline constexpr unsigned GCE_TASK_FINISH = 22;
inline constexpr unsigned GCE_TEAM_POS_REACHED = 23;
inline constexpr unsigned GCE_ARM_READY = 24;
inline constexpr unsigned GCE_POLAR_CHANGED = 25;
inline constexpr unsigned GCE_ALTERNATE_CHANGED = 26;
inline constexpr unsigned GCE_LANDABLE_UNREACHABLE = 27;
inline constexpr unsigned GCE_COUNT = 28;

/** The input-event names of the glide-computer events, by code. */
inline constexpr std::array<const char *, GCE_COUNT> glide_computer_event_names{
  "AIRSPACE_NEAR", "AIRSPACE_ENTER", "AIRSPACE_LEAVE", "COMMPORT_RESTART",
  "FLARM_NOTRAFFIC", "FLARM_TRAFFIC", "FLARM_NEWTRAFFIC",
  "FLIGHTMODE_CLIMB", "FLIGHTMODE_CRUISE", "FLIGHTMODE_FINALGLIDE",
  "FLIGHTMODE_FINALGLIDE_TERRAIN", "FLIGHTMODE_FINALGLIDE_ABOVE",
  "FLIGHTMODE_FINALGLIDE_BELOW", "GPS_CONNECTION_WAIT", "GPS_FIX_WAIT",
  "HEIGHT_MAX", "LANDING", "STARTUP_REAL", "STARTUP_SIMULATOR", "TAKEOFF",
  "TASK_NEXTWAYPOINT", "TASK_START", "TASK_FINISH", "TEAM_POS_REACHED",
  "ARM_READY", "POLAR_CHANGED", "ALTERNATE_CHANGED", "LANDABLE_UNREACHABLE",
};

/**
 * Queues a glide computer event with the shell's input events.
 * Default: nothing happens.
 */
// Installed by the input events: their glide-computer queue.
inline Hook<void(unsigned event)> queue_glide_computer_event{[](unsigned) {}};

/**
 * The program's shared background environment of automatic opens and
 * reopens; the shell plugs its own environment into it.  Without one
 * it is never cancelled and ignores every report.
 */
PluggableOperationEnvironment &
GetSharedBackgroundEnvironment() noexcept;
