#pragma once

#include "FlightData/FLARM/FlarmId.hpp"

#include <string_view>

struct FlarmTraffic;

/**
 * The "Traffic Details" of @p id: live values and the database identity,
 * friend colour, team mate and callsign.  True when a colour or the team
 * mate was set.  UI thread.
 */
bool
ShowTrafficDetailsDialog(FlarmId id);

/** What storing something about a traffic contact came to. */
enum class TrafficChange { STORED, NO_TRACK, REFUSED };

/**
 * Gives @p id the pilot's own name @p name (empty removes it) and writes
 * the names file; refused for a target with NoTrack (@p r).
 */
TrafficChange
ChangeTrafficCallsign(FlarmId id, const FlarmTraffic *r, std::string_view name);

/** Sets the friend colour (0 clears); refused with NoTrack. */
TrafficChange
ChangeTrafficColor(FlarmId id, const FlarmTraffic *r, unsigned color);

/** Makes @p id the team mate; refused with NoTrack. */
TrafficChange
MakeTrafficTeamMate(FlarmId id, const FlarmTraffic *r);
