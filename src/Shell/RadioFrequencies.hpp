#pragma once

#include "Foundation/Util/RadioFrequency.hpp"

struct ComputerSettings;
class MultipleDevices;

namespace RadioFrequencies {

/**
 * Stores the frequency and its station name (cut to what the settings
 * hold, on a character boundary; null is the empty name), refreshes the
 * InfoBoxes and, with @p send, hands both to every radio in @p devices.
 * A driver's error reaches the pilot in a message box.
 */
void
Set(bool active, ComputerSettings &settings, RadioFrequency frequency,
    const char *name, bool send, MultipleDevices *devices);

/** Makes SettingsActions::SetActiveFrequency and SetStandbyFrequency
    send to the running program's devices. */
void
InstallHooks() noexcept;

} // namespace RadioFrequencies
