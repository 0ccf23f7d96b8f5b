#include "WebServices.hpp"
#include "FlightData/Profile/Profile.hpp"

namespace {

std::string
ServerSetting(const char *key, const char *default_value) noexcept
{
  std::string server = Profile::Get(key, default_value);
  while (!server.empty() && server.back() == '/')
    server.pop_back();
  return server;
}

} // namespace

std::string
GetRadarBaseURL() noexcept
{
  return ServerSetting("RadarObjectStoreUrl", DEFAULT_RADAR_OBJECT_STORE) +
    "/openradar-24h";
}

std::string
GetSatelliteWmsURL() noexcept
{
  return ServerSetting("EUMETViewServerUrl", DEFAULT_EUMETVIEW_SERVER) +
    "/geoserver/wms";
}
