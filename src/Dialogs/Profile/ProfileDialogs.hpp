#pragma once

#include <optional>
#include <string>

class Path;

/**
 * "Profiles": creates, copies, protects, deletes and activates profile
 * files.  The path of the activated profile, or nothing when none was
 * activated.
 */
std::optional<std::string>
ShowProfileManagerDialog(Path current, Path select);

/** "Select profile": the chosen profile's path, or nothing. */
std::optional<std::string>
SelectProfileDialog(Path select);

/** "Setup" "Profile": the manager over the running profile; asks for the
    restart after an activation. */
void
RunProfileManager();
