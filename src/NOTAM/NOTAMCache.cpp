#include "NOTAMCache.hpp"
#include "NOTAMClient.hpp"
#include "Delta.hpp"
#include "GeoDegrees.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/JsonReader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <boost/json.hpp>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace json = boost::json;

namespace {

constexpr const char *FILE_NAME = "notams.json";

std::int64_t
Now() noexcept
{
  return std::chrono::duration_cast<std::chrono::seconds>(
    std::chrono::system_clock::now().time_since_epoch()).count();
}

/** Any JSON number as a double, or nothing. */
std::optional<double>
GetNumber(const json::object &o, std::string_view key) noexcept
{
  const auto *v = o.if_contains(key);
  if (v == nullptr)
    return std::nullopt;

  switch (v->kind()) {
  case json::kind::int64:
    return double(v->get_int64());
  case json::kind::uint64:
    return double(v->get_uint64());
  case json::kind::double_:
    if (!std::isfinite(v->get_double()))
      return std::nullopt;
    return v->get_double();
  default:
    return std::nullopt;
  }
}

} // namespace

bool
CacheMetadata::IsExpired(const NOTAMSettings &settings,
                         GeoPoint current) const noexcept
{
  return IsExpired(settings, current, Now());
}

bool
CacheMetadata::IsExpired(const NOTAMSettings &settings, GeoPoint current,
                         std::int64_t now) const noexcept
{
  if (timestamp <= 0 || !location.IsValid() || radius_km == 0)
    return true;

  if (settings.refresh_interval_min != 0) {
    /* a save time ahead of the clock gives no age to trust */
    if (timestamp > now)
      return true;
    if (std::int64_t(settings.refresh_interval_min) * 60 < now - timestamp)
      return true;
  }

  if (settings.radius_km != radius_km)
    return true;

  if (api_base_url != settings.api_base_url.c_str())
    return true;

  if (current.IsValid() &&
      current.EllipsoidDistance(location) > double(settings.radius_km) * 1000)
    return true;

  return false;
}

namespace NOTAMCache {

AllocatedPath
GetWritePath()
{
  return MakeCacheFilePath(FILE_NAME);
}

AllocatedPath
GetReadPath()
{
  AllocatedPath primary = GetWritePath();
  if (File::IsRegular(primary))
    return primary;

  if (auto in_data = MakeCachePath(FILE_NAME);
      !Path(in_data).IsNull() && File::IsRegular(in_data))
    return in_data;

  if (auto old = LocalPath(FILE_NAME);
      !Path(old).IsNull() && File::IsRegular(old))
    return old;

  return primary;
}

bool
LoadJSONFile(Path path, json::value &value) noexcept
{
  try {
    FileReader reader{path};
    value = Json::Parse(reader, path.ToStringView());
    return true;
  } catch (const std::exception &e) {
    LogFormat("NOTAM: Failed to load cache {}: {}", path, e.what());
  } catch (...) {
    LogFormat("NOTAM: Failed to load cache {}", path);
  }
  return false;
}

CacheMetadata
ExtractMetadata(const json::object &o) noexcept
{
  CacheMetadata m;
  bool ok_timestamp = false, ok_location = false, ok_radius = false,
    ok_url = false;

  /* 2^63 itself does not fit */
  constexpr double TWO_63 = 9223372036854775808.0;
  if (const auto t = GetNumber(o, "zeplor_timestamp");
      t && *t >= -TWO_63 && *t < TWO_63) {
    m.timestamp = std::int64_t(*t);
    ok_timestamp = true;
  }

  const auto lat = GetNumber(o, "zeplor_location_lat");
  const auto lon = GetNumber(o, "zeplor_location_lon");
  if (lat && lon && *lat >= -90 && *lat <= 90 && *lon >= -180 && *lon <= 180) {
    m.location = GeoPoint::FromDegrees(*lon, *lat);
    ok_location = true;
  }

  if (const auto r = GetNumber(o, "zeplor_radius_km");
      r && *r >= 0 && *r <= 4294967295.0) {
    m.radius_km = std::uint32_t(*r);
    ok_radius = true;
  }

  if (const auto *url = o.if_contains("api_base_url");
      url != nullptr && url->is_string() && !url->get_string().empty()) {
    m.api_base_url = url->get_string();
    ok_url = true;
  }

  m.valid = ok_timestamp && ok_location && ok_radius && ok_url;
  return m;
}

std::optional<CacheMetadata>
LoadMetadataFromFile(Path path) noexcept
{
  json::value value;
  if (!LoadJSONFile(path, value) || !value.is_object())
    return std::nullopt;

  CacheMetadata m = ExtractMetadata(value.get_object());
  if (!m.valid)
    return std::nullopt;
  return m;
}

bool
LoadBundle(Path path, NOTAMCacheBundle &bundle) noexcept
{
  try {
    json::value value;
    if (!LoadJSONFile(path, value) || !value.is_object()) {
      LogString("NOTAM: LoadBundle failed to load or parse file");
      return false;
    }

    const auto &o = value.get_object();
    bundle.metadata = ExtractMetadata(o);

    const auto *api = o.if_contains("api");
    if (api == nullptr) {
      LogString("NOTAM: LoadBundle missing api payload");
      return false;
    }

    bundle.api = *api;
    if (!NOTAMDelta::IsApiResponseValid(bundle.api)) {
      LogString("NOTAM: LoadBundle invalid api payload");
      return false;
    }

    try {
      bundle.notams = NOTAMClient::ParseNOTAMGeoJSON(bundle.api);
    } catch (const std::exception &e) {
      LogFormat("NOTAM: LoadBundle parse error: {}", e.what());
      return false;
    }

    LogFormat("NOTAM: LoadBundle parsed {} NOTAMs", bundle.notams.size());
    return true;
  } catch (const std::exception &e) {
    LogFormat("NOTAM: LoadBundle exception: {}", e.what());
  } catch (...) {
    LogString("NOTAM: LoadBundle exception");
  }
  return false;
}

bool
LoadNOTAMsFromFile(std::vector<NOTAM> &notams, GeoPoint *location,
                   std::uint32_t *radius_km, std::string *api_base_url,
                   json::value *api, std::int64_t *timestamp) noexcept
{
  LogString("NOTAM: LoadNOTAMsFromFile attempting to load cache");

  try {
    const auto path = GetReadPath();
    NOTAMCacheBundle bundle;
    if (!LoadBundle(path, bundle))
      return false;

    notams = std::move(bundle.notams);
    if (location != nullptr)
      *location = bundle.metadata.location;
    if (radius_km != nullptr)
      *radius_km = bundle.metadata.radius_km;
    if (api_base_url != nullptr)
      *api_base_url = std::move(bundle.metadata.api_base_url);
    if (api != nullptr)
      *api = std::move(bundle.api);
    if (timestamp != nullptr)
      *timestamp = bundle.metadata.timestamp;
    return true;
  } catch (const std::exception &e) {
    LogFormat("NOTAM: Failed to load cache: {}", e.what());
  } catch (...) {
    LogString("NOTAM: Failed to load cache");
  }
  return false;
}

void
SaveToFile(Path path, const json::value &api, GeoPoint location,
           std::uint32_t radius_km, std::uint32_t refresh_interval_min,
           const char *api_base_url, const CommitCheck &commit_check)
{
  /* stricter than IsValid(): a position the reader would refuse is not
     written either */
  if (!location.IsValid() || !location.Check())
    throw std::invalid_argument("invalid NOTAM cache location");
  if (api_base_url == nullptr || *api_base_url == 0)
    throw std::invalid_argument("invalid NOTAM API base URL");

  json::object o;
  o["zeplor_timestamp"] = Now();
  o["zeplor_location_lat"] = NOTAMGeo::ToDegrees(location.latitude);
  o["zeplor_location_lon"] = NOTAMGeo::ToDegrees(location.longitude);
  o["zeplor_radius_km"] = std::uint64_t(radius_km);
  o["zeplor_refresh_interval_min"] = std::uint64_t(refresh_interval_min);
  o["api_base_url"] = api_base_url;
  o["api"] = api;

  const std::string text = json::serialize(o);

  FileOutputStream file{path};
  file.Write(std::as_bytes(std::span{text.data(), text.size()}));

  if (commit_check && !commit_check())
    /* the stream's destructor discards the temporary file */
    throw std::runtime_error("stale NOTAM cache generation before commit");

  file.Commit();
  LogFormat("NOTAM: Saved {} bytes of NOTAM cache", text.size());
}

} // namespace NOTAMCache
