#pragma once

#include "Http.hpp"

class ProfileMap;

namespace SkySight {

/**
 * Reads the service's address ("SkySightApiUrl") and the client key
 * ("SkySightClientKey") from the profile; an absent or empty key keeps
 * the built-in default.
 */
void
LoadApiSettings(const ProfileMap &map, ApiSettings &settings);

} // namespace SkySight
