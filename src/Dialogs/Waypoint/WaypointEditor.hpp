#pragma once

#include "GeodataTypes/Waypoint.hpp"

#include <optional>
#include <string>

class Waypoints;

/** What the pilot changed in the editor. */
struct WaypointEdit {
  std::string name, shortname, comment;
  GeoPoint location;
  /** metres; set only when the row was changed */
  std::optional<double> elevation;
  /** set only when the row was changed */
  std::optional<Waypoint::Type> type;
};

/**
 * Writes the edit into @p waypoint: the texts and the location; a
 * changed altitude becomes a known elevation; a changed kind sets the
 * turnpoint flag exactly for a turnpoint or an airport.
 */
void
ApplyWaypointEdit(Waypoint &waypoint, const WaypointEdit &edit) noexcept;

/**
 * Edits @p waypoint in place ("Waypoint Editor").  With the UTM
 * coordinate format it explains that it cannot and changes nothing.
 *
 * @return true when the pilot confirmed a change
 */
bool
ShowWaypointEditor(Waypoint &waypoint);

/** The user waypoints: "New", "Import", "Edit", "Save", "Delete". */
void
ShowWaypointManagerDialog(Waypoints &waypoints);

/**
 * Writes the user waypoints to "user.cup"; a failure is logged as
 * "Failed to save waypoints".
 *
 * @return false on failure
 */
bool
SaveUserWaypointsLogged(const Waypoints &waypoints) noexcept;
