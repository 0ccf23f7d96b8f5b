#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Foundation/OS/Path.hpp"

class Waypoints;

/**
 * The user's own waypoint file "user.cup": the existing one that the
 * loader reads, else the one in the waypoint directory (which is
 * created).
 */
AllocatedPath
GetUserWaypointsPath();

/**
 * Appends a new waypoint of the user (a marked location, a waypoint added
 * by an input event) to the database, with the other threads suspended,
 * and to "user.cup"; its origin becomes User.  When the file cannot be written, the waypoint stays
 * in the database, the error is logged and the pilot sees the status
 * message "Failed to save waypoints".
 */
WaypointPtr
AppendUserWaypoint(Waypoints &waypoints, Waypoint &&wp);

/**
 * Writes "user.cup" anew with every waypoint of origin User (the
 * waypoint editor).
 *
 * @throws on failure; the old file is then unchanged
 */
void
SaveUserWaypoints(const Waypoints &waypoints);
