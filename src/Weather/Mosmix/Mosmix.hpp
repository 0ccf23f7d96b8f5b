#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Event/CoTask.hpp"
#include "Foundation/Time/BrokenDate.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

class CurlGlobal;
class Path;
class ProfileMap;

/** One station of DWD's MOSMIX catalogue. */
struct MosmixStation {
  /** 1 to 7 characters */
  std::string id;
  /** radians */
  GeoPoint location;
};

/** The addresses of DWD's servers (settings of ours). */
struct MosmixServers {
  /** the web server with the station catalogue */
  std::string web = "https://www.dwd.de";
  /** the open-data server with the forecasts */
  std::string open_data = "https://opendata.dwd.de";

  /** "DwdWebServerUrl" and "DwdOpenDataUrl", else the defaults. */
  static MosmixServers FromProfile(const ProfileMap &profile);
};

/**
 * One catalogue line: the id (first field) and latitude and longitude
 * (the third and second last fields, degrees and minutes as D.MM).
 */
std::optional<MosmixStation>
ParseMosmixStationLine(std::string_view line) noexcept;

/** The stations of a stations file; empty when it cannot be read. */
std::vector<MosmixStation>
ReadMosmixStations(Path path) noexcept;

/** The nearest station; none for an empty list or an invalid location. */
const MosmixStation *
FindNearestMosmixStation(std::span<const MosmixStation> stations,
                         const GeoPoint &location) noexcept;

/** The forecast maximum temperature (K) of 18:00 UTC of @p date in a
    KMZ body; none on any failure. */
std::optional<double>
ParseMosmixKMZ(std::span<const std::byte> body, const BrokenDate &date) noexcept;

/** The same in the KML text itself. */
std::optional<double>
ParseMosmixKML(std::string_view kml, const BrokenDate &date) noexcept;

/**
 * The maximum temperature of 18:00 UTC of @p date at the station
 * nearest to @p location, with DWD's station catalogue kept 30 days in
 * the cache.  None when the forecast has no value for the day.
 *
 * @throws std::runtime_error with the reason
 */
Co::Task<std::optional<double>>
MosmixFetchForecastTemperature(CurlGlobal &curl, MosmixServers servers,
                               GeoPoint location, BrokenDate date);

/** "MosmixLastFetch" and "MosmixForecast" (0 when none) for a plausible
    @p date. */
void
StoreMosmixForecast(ProfileMap &profile, const BrokenDate &date,
                    std::optional<double> temperature);
