#pragma once

/**
 * Makes the InfoBox clicks open the analysis dialog of the running
 * program (InfoBoxDialogs::SetAnalysisDialog()) and the input event
 * "Analysis".
 */
void
InstallAnalysisDialog() noexcept;

/**
 * Opens the analysis dialog at the page named by @p page_name (the
 * argument of the input event "Analysis"); a name that is no page, or
 * none, opens the page last shown.  False when the dialog cannot open.
 */
bool
ShowAnalysisByName(const char *page_name) noexcept;

/**
 * Makes the FLARM management open the range statistics and range
 * estimate dialogs (show_flarm_range_statistics_dialog,
 * show_flarm_range_estimate_dialog).
 */
void
InstallFlarmRangeDialogs() noexcept;
