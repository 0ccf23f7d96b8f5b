#pragma once

/**
 * Installs the airspace dialogs: the warning pop-up and the strip of
 * current airspaces as the monitor's view, the input events "AirSpace"
 * ("list"), "AirspaceWarnings", "NearestAirspaceDetails" and "Setup"
 * ("Airspace"), and the airspace details of the InfoBoxes.
 */
void
InstallAirspaceDialogs() noexcept;
