#pragma once

#include "GeodataTypes/Waypoint.hpp"

class BufferedOutputStream;
class Waypoints;

/** The header line of the files we write (with "rwwidth"). */
void
WriteCupHeader(BufferedOutputStream &os);

/** One waypoint as a ".cup" line. */
void
WriteCupWaypoint(BufferedOutputStream &os, const Waypoint &wp);

/** The header, then every waypoint of this origin in tree order. */
void
WriteCupFile(BufferedOutputStream &os, const Waypoints &waypoints,
             Waypoint::Origin origin);
