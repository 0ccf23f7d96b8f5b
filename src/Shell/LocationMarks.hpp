#pragma once

#include "GeodataTypes/Waypoint.hpp"

#include <optional>

struct BrokenDateTime;
class Path;
class Waypoints;

/** The marks file's name in the primary data directory. */
inline constexpr const char *MARKS_FILE_NAME = "zeplor-marks.txt";

/**
 * Appends one line for the mark to @p path, creating the file when
 * missing.  A failure is only logged: a lost line must not stop the
 * marker waypoint that follows.
 */
void
WriteMarkToFile(Path path, const GeoPoint &location,
                const BrokenDateTime &utc) noexcept;

/** The same, to the marks file in the primary data directory. */
void
WriteMarkToFile(const GeoPoint &location, const BrokenDateTime &utc) noexcept;

/**
 * Records a mark: the line in the marks file, then a user waypoint
 * "Marker" (followed by the UTC date and time when @p utc is given) at
 * @p location with @p elevation when known, saved with the user's
 * waypoints.
 */
WaypointPtr
DropMark(Waypoints &waypoints, const GeoPoint &location,
         std::optional<double> elevation, const BrokenDateTime &file_utc,
         const BrokenDateTime *utc);

/** Removes the user's marker waypoints with the other threads suspended. */
void
RemoveMarks(Waypoints &waypoints);
