#pragma once

#include <memory>

struct ComputerSettings;
class Widget;

/**
 * The "Frequency Card": the stations of the list under
 * "FrequenciesFile", each of which the pilot tunes as active or standby
 * frequency.
 */
void
ShowFrequencyListDialog();

/**
 * Moves the active (standby) channel by @p khz on the 8.33 kHz raster;
 * nothing changes when there is no valid channel or the result is off
 * the band.  The station name is dropped.
 */
void
OffsetActiveFrequency(ComputerSettings &settings, double khz, bool send);

void
OffsetStandbyFrequency(ComputerSettings &settings, double khz, bool send);

/** The "Edit" page of the active (standby) frequency InfoBox: four
    buttons of -1000, -5, +5 and +1000 kHz. */
std::unique_ptr<Widget>
CreateRadioOffsetButtons(bool active);
