#pragma once

#include "Foundation/Util/Hook.hpp"
#include "Foundation/OS/LogFile.hpp"

class ProtectedAirspaceWarningManager;

/** Opens the airspace warnings dialog (the analysis page "Airspace"
    leads there).  Default: only logs. */
inline Hook<void(ProtectedAirspaceWarningManager &warnings)>
  show_airspace_warnings_dialog{[](ProtectedAirspaceWarningManager &) {
    LogString("Analysis: no airspace warnings dialog");
  }};

/**
 * Makes the InfoBox clicks open the analysis dialog of the running
 * program (InfoBoxDialogs::SetAnalysisDialog()) and the input event
 * "Analysis", and builds the cross-section below the map of a page whose
 * bottom is "Cross section" (create_page_bottom).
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
