#pragma once

#include "GeodataTypes/Waypoint.hpp"

struct ComputerSettings;
class Waypoints;
class RasterTerrain;
class DeviceBlackboard;

/**
 * The home fields of the computer settings, with the home elevation,
 * which the settings record does not keep.
 */
struct HomeSettings {
  /** -1 = none */
  int home_waypoint = -1;

  bool home_location_available = false;
  GeoPoint home_location = GeoPoint::Invalid();

  bool home_elevation_available = false;
  double home_elevation = 0;

  /** the team-code reference waypoint; -1 = none */
  int team_code_reference_waypoint = -1;

  /** set by SetHome(): a stored home was not among the waypoints, so
      home is left unset (and the profile keeps the pilot's choice) */
  bool stored_home_missing = false;

  static HomeSettings From(const ComputerSettings &settings) noexcept;

  /** Writes the fields that the settings record has. */
  void CopyTo(ComputerSettings &settings) const noexcept;
};

/**
 * The waypoint of the stored home id: the home location and elevation
 * follow it and it is marked as home.  Logs when the id is not found, or
 * when it now names a waypoint more than 100 m from the stored home
 * location (ids follow the order of the files: a file that failed to load
 * gives home's id to another waypoint).
 */
WaypointPtr
FindHomeId(Waypoints &waypoints, HomeSettings &settings);

/** The waypoint within 100 m of the stored home location. */
WaypointPtr
FindHomeLocation(Waypoints &waypoints, HomeSettings &settings);

/** The first waypoint whose file flags it as home. */
WaypointPtr
FindFlaggedHome(Waypoints &waypoints, HomeSettings &settings);

/**
 * Resolves the home waypoint by id, then by location, then by flag, and
 * keeps the team-code reference valid.  @p reset forgets the stored id.
 * A stored home (id or location) that is not found leaves home unset,
 * sets HomeSettings::stored_home_missing and tells the pilot once: no
 * other file's flagged home takes its place unasked.
 *
 * @return the home waypoint or null
 */
WaypointPtr
SetHome(Waypoints &waypoints, HomeSettings &settings, bool reset);

/**
 * Puts the start position (home, else the centre of the terrain) into
 * every device record without a valid location and, in simulator mode,
 * into the simulator.
 */
void
SetStartupLocation(DeviceBlackboard &blackboard, const HomeSettings &settings,
                   const RasterTerrain *terrain);

/**
 * After the waypoints changed: SetHome() on the live settings, the start
 * position on the program's device blackboard (when it exists), and the
 * home id and location stored in the profile (not when the stored home was
 * not found: the pilot's choice stays for the mended file).  With an
 * empty database only a log line.
 */
void
UpdateHome(Waypoints &waypoints, ComputerSettings &settings,
           const RasterTerrain *terrain, bool reset);
