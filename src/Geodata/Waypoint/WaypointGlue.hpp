#pragma once

#include "GeodataTypes/Waypoint.hpp"
#include "Foundation/OS/Path.hpp"

class Waypoints;
class RasterTerrain;
class OperationEnvironment;

/**
 * Clears the database and loads the files of the profile's lists
 * "WPFileList" (origin Primary) and "WatchedWPFileList" (Watched); only
 * when none of them could be read, the waypoints of the map file (Map);
 * then "user.cup" (User).  A file that fails is logged and the next one
 * follows.  Ends with Optimise().
 *
 * @param terrain for missing elevations; may be null
 * @return true when at least one primary, watched or map-file source
 * was read (the user's file does not count)
 */
bool
LoadWaypoints(Waypoints &waypoints, const RasterTerrain *terrain,
              OperationEnvironment &env);

/**
 * Gives every waypoint without an elevation from its file the terrain
 * height (replacing those whose height changed); ends with Optimise().
 */
void
SetMissingElevations(Waypoints &waypoints, const RasterTerrain &terrain);

/**
 * The file a waypoint was read from (by its origin and file number), or
 * null for temporary and user waypoints.
 */
AllocatedPath
GetWaypointFilePath(const Waypoint &wp);

/**
 * The data subdirectory for a file imported into the data directory,
 * judged by its name and, for ".txt" files, by its content (airspace or
 * airfield details); null for none.
 */
const char *
GetDataDirectoryForFile(Path path);
