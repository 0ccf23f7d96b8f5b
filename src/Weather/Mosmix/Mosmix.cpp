#include "Mosmix.hpp"
#include "FlightData/Profile/MosmixForecast.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/GunzipReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/Path.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

MosmixServers
MosmixServers::FromProfile(const ProfileMap &profile)
{
  MosmixServers servers;
  if (const char *s = profile.Get("DwdWebServerUrl"); s != nullptr && *s)
    servers.web = s;
  if (const char *s = profile.Get("DwdOpenDataUrl"); s != nullptr && *s)
    servers.open_data = s;
  return servers;
}

namespace {

constexpr std::string_view BLANKS = " \t\r\n";

/** Splits off the last blank-separated field of @p line. */
std::string_view
PopLastField(std::string_view &line) noexcept
{
  const auto end = line.find_last_not_of(BLANKS);
  if (end == line.npos)
    return {};
  line = line.substr(0, end + 1);
  const auto start = line.find_last_of(BLANKS);
  const std::string_view field = start == line.npos
    ? line : line.substr(start + 1);
  line = start == line.npos ? std::string_view{} : line.substr(0, start);
  return field;
}

/** "-50.03" as degrees and minutes; NaN when malformed. */
double
ParseDegreesMinutes(std::string_view s) noexcept
{
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }

  const auto point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view fraction = point == s.npos
    ? std::string_view{} : s.substr(point + 1);
  if (whole.empty() || (point != s.npos && fraction.empty()))
    return NAN;

  double d = 0;
  for (char c : whole) {
    if (c < '0' || c > '9')
      return NAN;
    d = d * 10 + (c - '0');
  }
  double f = 0, scale = 1;
  for (char c : fraction) {
    if (c < '0' || c > '9')
      return NAN;
    scale /= 10;
    f += (c - '0') * scale;
  }

  const double m = std::round(10000 * f);
  if (m > 6000)
    return NAN;
  const double value = d + m / 6000;
  return negative ? -value : value;
}

bool
IsPlausible(const BrokenDate &date) noexcept
{
  return date.year >= 1800 && date.year <= 2500 &&
    date.month >= 1 && date.month <= 12 &&
    date.day >= 1 && date.day <= 31;
}

CurlEasyHandle
MakeRequest(const std::string &url, long timeout)
{
  CurlEasyHandle easy{url.c_str()};
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::API);
  easy.SetFailOnError(true);
  easy.SetOption(CURLOPT_CONNECTTIMEOUT, 5L);
  easy.SetTimeout(timeout);
  return easy;
}

/** A text made of 7-bit characters only. */
std::string
ASCIIOnly(std::string_view s)
{
  std::string result;
  for (char c : s)
    if ((unsigned char)c < 0x80)
      result += c;
  return result;
}

/** Letters, digits, '-' and '_' (8-bit bytes are dropped later); no
    '/', '.', '?', '%' or '#' that would change the address. */
bool
IsIdCharacter(char c) noexcept
{
  return (unsigned char)c >= 0x80 ||
    (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
    (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

std::optional<MosmixStation>
ParseMosmixStationLine(std::string_view line) noexcept
{
  std::string_view rest = line;
  const std::string_view elevation = PopLastField(rest);
  const std::string_view longitude_text = PopLastField(rest);
  const std::string_view latitude_text = PopLastField(rest);
  if (elevation.empty() || longitude_text.empty() || latitude_text.empty())
    return std::nullopt;

  const double latitude = ParseDegreesMinutes(latitude_text);
  const double longitude = ParseDegreesMinutes(longitude_text);
  if (std::isnan(latitude) || std::isnan(longitude) ||
      latitude < -90 || latitude > 90 ||
      longitude < -180 || longitude > 180)
    return std::nullopt;

  const auto start = line.find_first_not_of(BLANKS);
  if (start == line.npos)
    return std::nullopt;
  std::string_view id = line.substr(start);
  id = id.substr(0, id.find_first_of(BLANKS));
  if (id.empty() || id.size() > 7)
    return std::nullopt;

  /* the id becomes part of the forecast's address: a downloaded
     catalogue must not be able to steer that request elsewhere */
  for (char c : id)
    if (!IsIdCharacter(c))
      return std::nullopt;

  try {
    std::string id_ascii = ASCIIOnly(id);
    if (id_ascii.empty())
      return std::nullopt;
    return MosmixStation{std::move(id_ascii),
                         GeoPoint(Angle::Degrees(longitude),
                                  Angle::Degrees(latitude))};
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<MosmixStation>
ReadMosmixStations(Path path) noexcept
{
  std::vector<MosmixStation> stations;
  try {
    FileLineReaderA reader(path);
    while (const char *line = reader.ReadLine())
      if (auto station = ParseMosmixStationLine(line))
        stations.push_back(std::move(*station));
  } catch (...) {
    stations.clear();
  }
  return stations;
}

const MosmixStation *
FindNearestMosmixStation(std::span<const MosmixStation> stations,
                         const GeoPoint &location) noexcept
{
  if (!location.IsValid())
    return nullptr;

  const MosmixStation *nearest = nullptr;
  double best = 0;
  for (const auto &station : stations) {
    const double distance = location.Distance(station.location);
    if (nearest == nullptr || distance < best) {
      nearest = &station;
      best = distance;
    }
  }
  return nearest;
}

std::optional<double>
ParseMosmixKML(std::string_view kml, const BrokenDate &date) noexcept
{
  if (!IsPlausible(date))
    return std::nullopt;

  const std::string time = fmt::format("{:04}-{:02}-{:02}T{:02}:00:00.000Z",
                                       date.year, date.month, date.day, 18);

  constexpr std::string_view TIME_STEP = "<dwd:TimeStep>";
  std::size_t wanted = 0;
  bool found = false;
  for (std::size_t p = kml.find(TIME_STEP); p != kml.npos;
       p = kml.find(TIME_STEP, p + 1), ++wanted) {
    if (kml.substr(p + TIME_STEP.size()).starts_with(time)) {
      found = true;
      break;
    }
  }
  if (!found)
    return std::nullopt;

  const std::string element = fmt::format("dwd:elementName=\"{}\"", "TX");
  const auto tx = kml.find(element);
  if (tx == kml.npos)
    return std::nullopt;

  constexpr std::string_view VALUE = "<dwd:value>";
  const auto value_start = kml.find(VALUE, tx);
  if (value_start == kml.npos)
    return std::nullopt;

  std::string_view values = kml.substr(value_start + VALUE.size());
  for (std::size_t i = 0;; ++i) {
    const auto start = values.find_first_not_of(BLANKS);
    if (start == values.npos || values[start] == '<')
      return std::nullopt;
    values.remove_prefix(start);
    const auto end = values.find_first_of(" \t\r\n<");
    const std::string_view value = values.substr(0, end);

    if (i == wanted) {
      if (value == "-")
        return std::nullopt;
      /* a plain decimal number */
      bool point = false, digit = false;
      for (std::size_t k = 0; k < value.size(); ++k) {
        const char c = value[k];
        if (c >= '0' && c <= '9')
          digit = true;
        else if (c == '.' && !point)
          point = true;
        else if (!(c == '-' && k == 0))
          return std::nullopt;
      }
      if (!digit)
        return std::nullopt;
      const double kelvin = std::strtod(std::string(value).c_str(), nullptr);
      if (!(kelvin > 0))
        return std::nullopt;
      return kelvin;
    }

    if (end == values.npos)
      return std::nullopt;
    values.remove_prefix(end);
  }
}

std::optional<double>
ParseMosmixKMZ(std::span<const std::byte> body, const BrokenDate &date) noexcept
{
  const auto *b = reinterpret_cast<const unsigned char *>(body.data());
  if (body.size() <= 30 || b[0] != 0x50 || b[1] != 0x4b || b[2] != 0x03 ||
      b[3] != 0x04)
    return std::nullopt;

  const unsigned method = b[8] | (b[9] << 8);
  if (method != 8)
    return std::nullopt;

  const std::size_t name_length = b[26] | (b[27] << 8);
  const std::size_t extra_length = b[28] | (b[29] << 8);
  const std::size_t offset = 30 + name_length + extra_length;
  if (offset >= body.size())
    return std::nullopt;

  try {
    MemoryReader compressed(body.subspan(offset));
    GunzipReader inflate(compressed, true);

    std::string kml;
    constexpr std::size_t BLOCK = 16384;
    while (kml.size() <= 262143) {
      const std::size_t old_size = kml.size();
      kml.resize(old_size + BLOCK);
      std::size_t n;
      try {
        n = inflate.Read(std::as_writable_bytes(std::span{kml.data() + old_size,
                                                          BLOCK}));
      } catch (...) {
        /* a read error ends the text; what came so far is searched */
        kml.resize(old_size);
        break;
      }
      kml.resize(old_size + n);
      if (n == 0)
        break;
    }

    return ParseMosmixKML(kml, date);
  } catch (...) {
    return std::nullopt;
  }
}

Co::Task<std::optional<double>>
MosmixFetchForecastTemperature(CurlGlobal &curl, MosmixServers servers,
                               GeoPoint location, BrokenDate date)
{
  if (!location.IsValid())
    throw std::runtime_error("No position to look up a station for");

  if (GetCachePath().empty())
    throw std::runtime_error("No cache directory");
  const auto directory = MakeCacheSubdirectory("mosmix");
  if (directory.IsNull())
    throw std::runtime_error("No cache directory");
  const auto path = AllocatedPath::Build(directory, "stations.cfg");

  bool fresh = false;
  if (File::Exists(path)) {
    const auto modified = File::GetLastModification(path);
    fresh = modified == std::chrono::system_clock::time_point{} ||
      std::chrono::system_clock::now() - modified <=
      std::chrono::nanoseconds(2591999999999999);
  }

  if (!fresh) {
    CurlResponse response = co_await Curl::CoRequest(
      curl, MakeRequest(servers.web + "/DE/leistungen/opendata/help/stationen/mosmix_stationskatalog.cfg?view=nasPublication&nn=495490",
                        60));
    FileOutputStream file(path);
    file.Write(std::as_bytes(std::span{response.body}));
    file.Commit();
  }

  const auto stations = ReadMosmixStations(path);
  if (stations.empty()) {
    File::Delete(path);
    throw std::runtime_error("The station catalogue could not be read");
  }

  const MosmixStation *station = FindNearestMosmixStation(stations, location);
  if (station == nullptr)
    throw std::runtime_error("No station near this position");

  const std::string url =
    fmt::format("{}/weather/local_forecasts/mos/MOSMIX_L/single_stations/{}/kml/MOSMIX_L_LATEST_{}.kmz",
                servers.open_data, station->id, station->id);
  const CurlResponse response =
    co_await Curl::CoRequest(curl, MakeRequest(url, 20));

  co_return ParseMosmixKMZ(std::as_bytes(std::span{response.body}), date);
}

void
StoreMosmixForecast(ProfileMap &profile, const BrokenDate &date,
                    std::optional<double> temperature)
{
  if (!IsPlausible(date))
    return;
  profile.SetUnsigned("MosmixLastFetch", MosmixDateCode(date));
  profile.SetDouble("MosmixForecast", temperature ? *temperature : 0.);
}
