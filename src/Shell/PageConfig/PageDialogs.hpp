#pragma once

#include "FlightData/Settings/PageSettings.hpp"

class ProfileMap;
class Widget;

/**
 * Edits the current page in a dialog of its own; OK stores a changed
 * page, saves it to the profile and applies it.
 */
void
ShowPageSettingsDialog();

/**
 * Stores @p edited as page @p index when it differs from what
 * @p settings hold: the page goes to @p settings and to @p profile.
 * Returns whether it changed.
 */
bool
StoreEditedPage(PageSettings &settings, ProfileMap &profile, unsigned index,
                PageLayout edited);

/** Makes the "Page" "settings" input event open the dialog. */
void
InstallPageDialogs();
