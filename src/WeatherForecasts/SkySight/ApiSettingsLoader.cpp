#include "ApiSettingsLoader.hpp"
#include "FlightData/Profile/ProfileMap.hpp"

namespace SkySight {

void
LoadApiSettings(const ProfileMap &map, ApiSettings &settings)
{
  if (const char *url = map.Get("SkySightApiUrl"); url != nullptr && *url != 0)
    settings.base_url = url;
  if (const char *key = map.Get("SkySightClientKey"); key != nullptr && *key != 0)
    settings.client_key = key;
}

} // namespace SkySight
