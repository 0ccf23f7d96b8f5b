#pragma once

/**
 * The replay dialog over the program's replay ("Setup" "Replay", the
 * menu, the "dialog/replay" link).  Not over a live GPS: a replay then
 * would mix two flights.  False when it was not shown.
 */
bool
ShowProgramReplayDialog() noexcept;

/** Installs the dialog as the seam of the input event "Setup Replay". */
void
InstallReplayDialog() noexcept;
