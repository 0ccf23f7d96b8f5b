#pragma once

#include <string_view>

struct TeamCodeSettings;

/** The "Team Code" dialog.  UI thread. */
void
ShowTeamCodeDialog();

/**
 * Takes @p text as the mate's team code: trailing blanks removed, cut to
 * what the setting holds; a non-empty code ends the FLARM lock.
 */
void
SetTeamMateCode(TeamCodeSettings &team, std::string_view text) noexcept;

/** An empty callsign of the FLARM lock: the lock ends. */
void
ClearTeamFlarmLock(TeamCodeSettings &team) noexcept;
