#pragma once

#include "FlarmColor.hpp"
#include "FlightData/FLARM/FlarmId.hpp"

struct FlarmDatabases;
class ProfileMap;

/*
 * Friend colours, kept in the profile keys "FriendsGreen", "FriendsBlue",
 * "FriendsYellow" and "FriendsMagenta" as comma-separated hexadecimal
 * ids.
 */

/** The id's colour; the team mate without a colour of its own is
    green. */
FlarmColor
LookupFlarmColor(const FlarmDatabases &db, FlarmId id) noexcept;

/** The same in the current databases; none without databases. */
FlarmColor
LookupFlarmColor(FlarmId id) noexcept;

/** A colour other than NONE sets the id's colour; NONE removes it. */
void
SetFlarmColor(FlarmDatabases &db, FlarmId id, FlarmColor color);

/** The same in the current databases, loading them first.  UI thread. */
void
SetFlarmColor(FlarmId id, FlarmColor color);

/** Reads the four keys; a later key wins for an id listed twice. */
void
LoadFlarmColors(const ProfileMap &profile, FlarmDatabases &db);

/** Writes the four keys (empty ones too), each id followed by a comma. */
void
SaveFlarmColors(ProfileMap &profile, const FlarmDatabases &db);

/** Into the process-wide profile, when the databases exist.  UI thread,
    at shutdown before the profile is saved. */
void
SaveFlarmColors();
