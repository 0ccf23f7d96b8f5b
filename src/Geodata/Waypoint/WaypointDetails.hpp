#pragma once

#include <string_view>

class Waypoints;
class OperationEnvironment;
class BufferedReader;

/**
 * Attaches the airfield details of the files of "AirfieldFileList" and of
 * the map file's "airfields.txt" to their waypoints.  Errors are logged;
 * the next file follows.
 */
void
ReadWaypointDetails(Waypoints &waypoints, OperationEnvironment &env);

/**
 * Reads one details file: sections "[name]" with text lines and
 * "image=" pictures; a section replaces the details and pictures of the
 * waypoint found by its name.  Sections without a waypoint are dropped.
 */
void
ParseWaypointDetails(Waypoints &waypoints, BufferedReader &reader);

/**
 * A section line of a details file: more than two characters, '[' first
 * and ']' at the third character or later.
 *
 * @return the name between them (at most 200 characters), or the null
 * view
 */
[[gnu::pure]]
std::string_view
ParseDetailsSection(std::string_view line) noexcept;
