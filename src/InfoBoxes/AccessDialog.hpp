#pragma once

struct InfoBoxPanel;

/**
 * Shows the access dialog of InfoBox @p id at the bottom of the map
 * area, one tab per page of @p panels that its loader makes, and a last
 * tab "Close"; returns when it was closed.  An open access dialog is
 * closed first.
 */
void
dlgInfoBoxAccessShowModeless(unsigned id, const InfoBoxPanel *panels);

/** The access dialog's result that asks for a new type of the box. */
constexpr int ACCESS_DIALOG_PICK_TYPE = 100;
