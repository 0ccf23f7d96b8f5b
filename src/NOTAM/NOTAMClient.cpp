#include "NOTAMClient.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "GeoDegrees.hpp"
#include "Geodata/Airspace/AirspaceParser.hpp"
#include "NetClient/Curl/CoRequest.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/Setup.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Time/ISO8601.hpp"
#include "Foundation/Util/StringStrip.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace json = boost::json;

namespace NOTAMClient {

namespace {

constexpr double NM_PER_KM = 0.5399568034557236;
constexpr unsigned MAX_UNCLAMPED_RADIUS_KM = 184;
constexpr double MAX_RADIUS_NM = 99.89200863930886;
constexpr double METRES_PER_NM = 1852;

/** "UNL" of a NOTAM: 50000 ft */
constexpr double NOTAM_UNLIMITED_ALTITUDE = 15240;

/** A boundary text: empty is the unset altitude, an unknown word fails. */
std::optional<AirspaceAltitude>
ParseAltitudeText(std::string_view text) noexcept
{
  std::string_view rest = StripString(text);
  if (rest.empty())
    return NOTAM::UNSET_ALTITUDE;

  const AirspaceAltitudeOptions options{
    .strict = true,
    .accept_amsl = true,
    .unlimited_altitude = NOTAM_UNLIMITED_ALTITUDE,
  };
  auto altitude = ParseAirspaceAltitude(rest, options);
  if (!altitude)
    LogFormat("NOTAM: Unexpected altitude token near '{}' in '{}'",
              rest, text);
  return altitude;
}

/** "000" is the ground, "999" unlimited, anything else a flight level. */
std::optional<AirspaceAltitude>
ParseFlightLevelText(std::string_view text)
{
  const std::string_view s = StripString(text);
  if (s.empty())
    return std::nullopt;
  if (s == "000")
    return ParseAltitudeText("GND");
  if (s == "999")
    return ParseAltitudeText("UNL");
  return ParseAltitudeText(std::string{"FL"}.append(s));
}

void
CopyString(const json::object &o, std::string_view key, std::string &dest)
{
  if (const auto *v = o.if_contains(key))
    dest = v->as_string();
}

/** The first of the keys present, or null. */
const json::value *
FindEither(const json::object &o, std::string_view a, std::string_view b)
{
  const auto *v = o.if_contains(a);
  return v != nullptr ? v : o.if_contains(b);
}

/** A "lowerLimit"/"upperLimit" text; true when it gave a boundary. */
bool
ReadLimit(const json::object &o, std::string_view key, AirspaceAltitude &dest)
{
  const auto *v = o.if_contains(key);
  if (v == nullptr)
    return false;

  if (!v->is_string()) {
    LogFormat("NOTAM: {} is not a text", key);
    return false;
  }

  const std::string_view text = v->get_string();
  if (StripString(text).empty())
    return false;

  if (const auto altitude = ParseAltitudeText(text)) {
    dest = *altitude;
    return true;
  }

  return false;
}

/** "minimumFL"/"maximumFL" (or the "Fl" spelling) into @p text_dest, and
    into @p dest unless a limit text was taken. */
void
ReadFlightLevel(const json::object &o, std::string_view key,
                std::string_view alt_key, std::string &text_dest,
                AirspaceAltitude &dest, bool taken)
{
  const auto *v = FindEither(o, key, alt_key);
  if (v == nullptr)
    return;

  text_dest = v->as_string();
  if (taken)
    return;

  const auto altitude = ParseFlightLevelText(text_dest);
  if (!altitude)
    throw std::runtime_error(fmt::format("Malformed {} '{}'", key, text_dest));
  dest = *altitude;
}

double
ToDouble(const json::value &v)
{
  switch (v.kind()) {
  case json::kind::int64:
    return double(v.get_int64());
  case json::kind::uint64:
    return double(v.get_uint64());
  case json::kind::double_:
    return v.get_double();
  default:
    throw std::runtime_error("not a number");
  }
}

bool
IsValidCoordinate(GeoPoint p) noexcept
{
  return p.Check();
}

GeoPoint
ParsePosition(const json::value &v)
{
  const auto *a = v.if_array();
  if (a == nullptr || a->size() < 2 ||
      !(*a)[0].is_number() || !(*a)[1].is_number())
    throw std::runtime_error("Invalid GeoJSON coordinate");

  const GeoPoint p = GeoPoint::FromDegrees(ToDouble((*a)[0]),
                                           ToDouble((*a)[1]));
  if (!IsValidCoordinate(p))
    throw std::runtime_error("Invalid GeoJSON coordinate");
  return p;
}

/** The "radius" of a NOTAM, nautical miles, in metres. */
double
ParseRadius(const json::value &v)
{
  double nm;
  if (const auto *s = v.if_string()) {
    const char *first = s->data(), *last = first + s->size();
    const auto [end, ec] = std::from_chars(first, last, nm);
    if (ec != std::errc{})
      throw std::runtime_error("radius is not a number");
    if (end != last)
      throw std::runtime_error("extra characters after radius");
  } else if (v.is_number())
    nm = ToDouble(v);
  else
    throw std::runtime_error("radius is not a number");

  if (!std::isfinite(nm))
    throw std::runtime_error("non-finite NOTAM radius");
  if (nm <= 0)
    throw std::runtime_error("non-positive NOTAM radius");

  const double m = nm * METRES_PER_NM;
  if (!std::isfinite(m))
    throw std::runtime_error("non-finite NOTAM radius in meters");
  return m;
}

NOTAM::NOTAMGeometry
ParsePoint(const NOTAM &notam, const json::object &notam_json,
           const json::object &geometry)
{
  const auto *coordinates = geometry.if_contains("coordinates");
  if (coordinates == nullptr || !coordinates->is_array())
    throw std::runtime_error("Point missing coordinates");
  if (coordinates->get_array().empty())
    throw std::runtime_error("Point has empty coordinates");

  NOTAM::NOTAMGeometry g;
  g.type = NOTAM::NOTAMGeometry::Type::POINT;
  g.center = ParsePosition(*coordinates);
  g.radius_m = 0;

  if (const auto *radius = notam_json.if_contains("radius")) {
    try {
      g.radius_m = ParseRadius(*radius);
      g.type = NOTAM::NOTAMGeometry::Type::CIRCLE;
    } catch (...) {
      LogFormat("NOTAM: Failed to parse NOTAM radius for {}", notam.id);
    }
  }

  return g;
}

NOTAM::NOTAMGeometry
ParsePolygon(const json::object &geometry)
{
  const auto *coordinates = geometry.if_contains("coordinates");
  if (coordinates == nullptr || !coordinates->is_array())
    throw std::runtime_error("Polygon missing coordinates");

  const auto &rings = coordinates->get_array();
  if (rings.empty() || !rings[0].is_array())
    throw std::runtime_error("Polygon missing exterior ring");
  if (rings.size() > 1)
    throw std::runtime_error("Polygon contains interior rings (holes) which are not supported");

  const auto &ring = rings[0].get_array();
  if (ring.empty())
    throw std::runtime_error("Polygon exterior ring is empty");

  NOTAM::NOTAMGeometry g;
  g.type = NOTAM::NOTAMGeometry::Type::POLYGON;
  g.points.reserve(ring.size());
  for (const auto &position : ring)
    g.points.push_back(ParsePosition(position));

  std::size_t m = g.points.size();
  const auto &first = g.points.front(), &last = g.points.back();
  if (m > 1 && NOTAMGeo::ToDegrees(first.longitude) == NOTAMGeo::ToDegrees(last.longitude) &&
      NOTAMGeo::ToDegrees(first.latitude) == NOTAMGeo::ToDegrees(last.latitude))
    --m;
  if (m < 3)
    throw std::runtime_error("Polygon exterior ring has fewer than three points");

  /* longitudes unwrapped around the first one, so that a ring across
     the antimeridian gets its centroid there and not near 0 */
  const double lon0 = NOTAMGeo::ToDegrees(first.longitude);
  double lon_sum = 0, lat_sum = 0;
  for (std::size_t i = 0; i < m; ++i) {
    double lon = NOTAMGeo::ToDegrees(g.points[i].longitude);
    lon -= 360 * std::round((lon - lon0) / 360);
    lon_sum += lon;
    lat_sum += NOTAMGeo::ToDegrees(g.points[i].latitude);
  }

  double lon = lon_sum / double(m);
  lon -= 360 * std::round(lon / 360);
  const double lat = lat_sum / double(m);

  g.center = GeoPoint::FromDegrees(lon, lat);
  if (!IsValidCoordinate(g.center))
    throw std::runtime_error("Invalid polygon centroid");

  double radius = 0;
  for (const auto &p : g.points)
    radius = std::max(radius, g.center.EllipsoidDistance(p));
  g.radius_m = radius;
  return g;
}

} // namespace

std::string
BuildRequestURL(std::string_view base_url, GeoPoint location,
                unsigned radius_km)
{
  double radius_nm = radius_km * NM_PER_KM;
  if (radius_km > MAX_UNCLAMPED_RADIUS_KM) {
    LogFormat("NOTAM: Requested radius {:.1f} NM clamped to {:.1f} NM",
              radius_nm, MAX_RADIUS_NM);
    radius_nm = MAX_RADIUS_NM;
  }

  std::string_view separator = "?";
  if (!base_url.empty() && (base_url.back() == '?' || base_url.back() == '&'))
    separator = "";
  else if (base_url.find('?') != base_url.npos)
    separator = "&";

  return fmt::format("{}{}locationLongitude={}&locationLatitude={}&locationRadius={:.2f}",
                     base_url, separator,
                     NOTAMGeo::ToDegrees(location.longitude), NOTAMGeo::ToDegrees(location.latitude),
                     radius_nm);
}

Co::Task<NOTAMResponse>
CoFetch(CurlGlobal &curl, NOTAMSettings settings, GeoPoint location,
        ProgressListener &progress, const KnownNOTAMMap *known)
{
  /* Check(): no NaN or out-of-range longitude goes into the query */
  if (!location.IsValid() || !location.Check()) {
    LogString("NOTAM: Request location is invalid");
    throw std::runtime_error("NOTAM request location is invalid");
  }

  if (settings.api_base_url.empty()) {
    LogString("NOTAM: API base URL is empty");
    throw std::runtime_error("NOTAM API base URL is empty");
  }

  const std::string url = BuildRequestURL(settings.api_base_url.c_str(),
                                          location, settings.radius_km);

  CurlEasyHandle easy{url.c_str()};
  ApplyDefaultCurlOptions(easy, Curl::RequestKind::API);

  /* both must outlive the transfer */
  std::string body;
  CurlHeaderList headers;

  if (known != nullptr) {
    json::object ids;
    for (const auto &[id, last_updated] : *known)
      if (!id.empty() && !last_updated.empty())
        ids[id] = last_updated;

    if (!ids.empty()) {
      json::object request;
      request["known"] = std::move(ids);
      body = json::serialize(request);

      easy.SetRequestBody(body.data(), long(body.size()));
      headers.Append("Content-Type: application/json");
      easy.SetOption(CURLOPT_HTTPHEADER, headers.Get());
    }
  }

  CurlProgressHolder progress_holder;
  SetCurlProgressCallback(progress_holder, easy, progress);

  const CurlResponse response =
    co_await Curl::CoRequest(curl, std::move(easy));

  if (response.status != 200) {
    LogFormat("NOTAM: HTTP {} with {} response bytes",
              response.status, response.body.size());
    throw std::runtime_error(fmt::format("Failed to fetch NOTAMs: HTTP {}",
                                         response.status));
  }

  CheckInputSize("The NOTAM answer", response.body.size(), SizeLimit::JSON);
  co_return ParseNOTAMResponse(json::parse(response.body));
}

NOTAMResponse
ParseNOTAMResponse(json::value value)
{
  NOTAMResponse response;
  response.api_payload = std::move(value);
  const auto &o = response.api_payload.as_object();

  if (const auto *delta = o.if_contains("delta")) {
    if (!delta->is_bool())
      throw std::runtime_error("Invalid NOTAM response: delta is not a boolean");
    response.delta = delta->get_bool();
  }

  if (const auto *removed = o.if_contains("removedIds")) {
    if (!removed->is_array())
      throw std::runtime_error("Invalid NOTAM response: removedIds is not an array");
    for (const auto &id : removed->get_array()) {
      if (!id.is_string())
        throw std::runtime_error("Invalid NOTAM response: removedIds entry is not a string");
      response.removed_ids.emplace_back(id.get_string());
    }
  }

  if (const auto *items = o.if_contains("items")) {
    if (!items->is_array())
      throw std::runtime_error("Invalid NOTAM response: 'items' is present but is not an array");
    response.notams = ParseNOTAMItems(items->get_array());
  } else if (!response.delta)
    throw std::runtime_error("Invalid NOTAM response: missing items array");

  return response;
}

std::vector<NOTAM>
ParseNOTAMGeoJSON(const json::value &value)
{
  return ParseNOTAMItems(value.as_object().at("items").as_array());
}

std::vector<NOTAM>
ParseNOTAMGeoJSON(std::string_view text)
{
  return ParseNOTAMGeoJSON(json::parse(text));
}

std::vector<NOTAM>
ParseNOTAMItems(const json::array &items)
{
  std::vector<NOTAM> notams;
  notams.reserve(items.size());

  std::string last_error;
  for (const auto &item : items) {
    try {
      if (!item.is_object())
        throw std::runtime_error("NOTAM item is not an object");

      for (auto &notam : ParseNOTAMFeature(item))
        notams.push_back(std::move(notam));
    } catch (const std::exception &e) {
      last_error = e.what();
    } catch (...) {
      last_error.clear();
    }
  }

  if (!items.empty() && notams.empty()) {
    if (last_error.empty())
      throw std::runtime_error("All NOTAM items failed to parse");
    throw std::runtime_error(fmt::format("All NOTAM items failed to parse: {}",
                                         last_error));
  }

  return notams;
}

std::vector<NOTAM>
ParseNOTAMFeature(const json::value &feature)
{
  const auto &feature_object = feature.as_object();
  const auto &n = feature_object.at("properties").as_object()
    .at("coreNOTAMData").as_object()
    .at("notam").as_object();

  NOTAM notam;
  notam.lower = notam.upper = NOTAM::UNSET_ALTITUDE;

  CopyString(n, "id", notam.id);
  CopyString(n, "lastUpdated", notam.last_updated);
  CopyString(n, "number", notam.number);
  CopyString(n, "text", notam.text);

  if (const auto *v = n.if_contains("effectiveStart"))
    notam.effective_start = ParseISO8601(v->as_string());

  if (const auto *v = n.if_contains("effectiveEnd")) {
    const std::string_view end = v->as_string();
    if (end == "PERM")
      notam.is_permanent = true;
    else
      notam.effective_end = ParseISO8601(end);
  }

  const bool lower_taken = ReadLimit(n, "lowerLimit", notam.lower);
  const bool upper_taken = ReadLimit(n, "upperLimit", notam.upper);

  CopyString(n, "classification", notam.classification);
  CopyString(n, "series", notam.series);
  CopyString(n, "type", notam.type);
  CopyString(n, "selectionCode", notam.selection_code);

  ReadFlightLevel(n, "minimumFL", "minimumFl", notam.minimum_fl,
                  notam.lower, lower_taken);
  ReadFlightLevel(n, "maximumFL", "maximumFl", notam.maximum_fl,
                  notam.upper, upper_taken);

  CopyString(n, "location", notam.location);
  CopyString(n, "traffic", notam.traffic);
  CopyString(n, "icaoLocation", notam.icao_location);

  if (notam.id.empty() || notam.last_updated.empty())
    throw std::runtime_error("NOTAM missing id or lastUpdated");

  const auto *geometry = feature_object.if_contains("geometry");
  if (geometry == nullptr || !geometry->is_object())
    throw std::runtime_error("Feature missing geometry object");

  auto geometries = ParseNOTAMGeometries(notam, n, geometry->get_object());

  std::vector<NOTAM> result;
  result.reserve(geometries.size());
  for (auto &g : geometries) {
    NOTAM &r = result.emplace_back(notam);
    r.geometry = std::move(g);
  }
  return result;
}

std::vector<NOTAM::NOTAMGeometry>
ParseNOTAMGeometries(const NOTAM &notam, const json::object &notam_json,
                     const json::object &geometry)
{
  const auto *type_value = geometry.if_contains("type");
  if (type_value == nullptr || !type_value->is_string())
    throw std::runtime_error("Geometry missing string type");
  const std::string_view type = type_value->get_string();

  if (type == "GeometryCollection") {
    const auto *members = geometry.if_contains("geometries");
    if (members == nullptr || !members->is_array())
      throw std::runtime_error("GeometryCollection missing geometries");
    if (members->get_array().empty())
      throw std::runtime_error("GeometryCollection is empty");

    std::vector<NOTAM::NOTAMGeometry> result;
    for (const auto &member : members->get_array()) {
      if (!member.is_object())
        continue;

      try {
        for (auto &g : ParseNOTAMGeometries(notam, notam_json,
                                            member.get_object()))
          result.push_back(std::move(g));
      } catch (const std::exception &) {
        /* one broken member does not spoil the others */
      }
    }

    if (result.empty())
      throw std::runtime_error("GeometryCollection has no usable geometry");
    return result;
  }

  if (type == "Point")
    return {ParsePoint(notam, notam_json, geometry)};

  if (type == "Polygon")
    return {ParsePolygon(geometry)};

  throw std::runtime_error("Unsupported geometry type");
}

} // namespace NOTAMClient
