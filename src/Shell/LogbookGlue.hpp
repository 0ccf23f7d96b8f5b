#pragma once

/**
 * The log book in the running program: the update from the recorded
 * files with the current settings and waypoints.  Shows a progress
 * dialog; the analysis runs on its job thread.  UI thread.
 */
void
UpdateLogbookFromFiles();
