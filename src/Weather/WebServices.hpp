#pragma once

#include "Foundation/Util/TestSeam.hpp"

#include <chrono>
#include <string>

/** The object store of the radar composite when "RadarObjectStoreUrl"
    is not set. */
constexpr const char *DEFAULT_RADAR_OBJECT_STORE =
  "https://s3.waw3-1.cloudferro.com";

/** The EUMETView server when "EUMETViewServerUrl" is not set. */
constexpr const char *DEFAULT_EUMETVIEW_SERVER = "https://view.eumetsat.int";

/** The radar composites' bucket: "RadarObjectStoreUrl" (or the default)
    and "/openradar-24h". */
std::string
GetRadarBaseURL() noexcept;

/** The satellite web map service: "EUMETViewServerUrl" (or the default)
    and "/geoserver/wms". */
std::string
GetSatelliteWmsURL() noexcept;

/** The UTC clock of the radar and satellite pictures (tests set their
    own). */
inline TestSeam<std::chrono::system_clock::time_point()> weather_image_clock{
  [] { return std::chrono::system_clock::now(); }};
