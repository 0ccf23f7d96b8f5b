#include "Dialogs.hpp"

namespace InfoBoxDialogs {

static WaypointDialogs default_waypoint_dialogs;
static SettingsDialogs default_settings_dialogs;
static AnalysisDialog default_analysis_dialog;

static WaypointDialogs *waypoint_dialogs = &default_waypoint_dialogs;
static SettingsDialogs *settings_dialogs = &default_settings_dialogs;
static AnalysisDialog *analysis_dialog = &default_analysis_dialog;

WaypointDialogs &
GetWaypointDialogs() noexcept
{
  return *waypoint_dialogs;
}

SettingsDialogs &
GetSettingsDialogs() noexcept
{
  return *settings_dialogs;
}

AnalysisDialog &
GetAnalysisDialog() noexcept
{
  return *analysis_dialog;
}

void
SetWaypointDialogs(WaypointDialogs *dialogs) noexcept
{
  waypoint_dialogs = dialogs != nullptr ? dialogs : &default_waypoint_dialogs;
}

void
SetSettingsDialogs(SettingsDialogs *dialogs) noexcept
{
  settings_dialogs = dialogs != nullptr ? dialogs : &default_settings_dialogs;
}

void
SetAnalysisDialog(AnalysisDialog *dialog) noexcept
{
  analysis_dialog = dialog != nullptr ? dialog : &default_analysis_dialog;
}

} // namespace InfoBoxDialogs
