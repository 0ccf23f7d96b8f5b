#pragma once

#include "NOTAM.hpp"
#include "FlightData/Settings/NotamSettings.hpp"
#include "Foundation/OS/Path.hpp"

#include <boost/json/value.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/** What a cache file says about its payload. */
struct CacheMetadata {
  /** save time, seconds since the epoch; 0 when unknown */
  std::int64_t timestamp = 0;

  /** the position fetched for; invalid when unknown */
  GeoPoint location = GeoPoint::Invalid();

  /** 0 when unknown */
  std::uint32_t radius_km = 0;

  /** empty when unknown */
  std::string api_base_url;

  /** all four above were read and the URL is not empty */
  bool valid = false;

  /**
   * Must the cached data not be used for @p settings at @p location?
   * An invalid @p location never expires it by distance; neither does
   * an interval of 0 by age.
   */
  bool IsExpired(const NOTAMSettings &settings, GeoPoint location) const noexcept;

  /** The same at @p now (seconds since the epoch). */
  [[gnu::pure]]
  bool IsExpired(const NOTAMSettings &settings, GeoPoint location,
                 std::int64_t now) const noexcept;
};

struct NOTAMCacheBundle {
  CacheMetadata metadata;
  boost::json::value api;
  std::vector<NOTAM> notams;
};

/**
 * The cache file "notams.json": the last complete payload of the NOTAM
 * service with the time, place, radius and address it was fetched for.
 * Reading never throws (failures are logged); writing replaces the file
 * in one rename or not at all.
 */
namespace NOTAMCache {

/** Where the file is written: "notams.json" in the cache folder, which
    is created when missing. */
AllocatedPath
GetWritePath();

/** The first existing of the cache folder's, the data folder's
    "cache/" and the data folder's "notams.json"; else the first. */
AllocatedPath
GetReadPath();

bool
LoadJSONFile(Path path, boost::json::value &value) noexcept;

CacheMetadata
ExtractMetadata(const boost::json::object &o) noexcept;

/** Present only when the file loads and its metadata is valid. */
std::optional<CacheMetadata>
LoadMetadataFromFile(Path path) noexcept;

/** Loads the payload and its records (also with invalid metadata). */
bool
LoadBundle(Path path, NOTAMCacheBundle &bundle) noexcept;

/**
 * Loads the cache from GetReadPath(); on success fills @p notams and
 * each output given.  On failure nothing is touched.
 */
bool
LoadNOTAMsFromFile(std::vector<NOTAM> &notams,
                   GeoPoint *location = nullptr,
                   std::uint32_t *radius_km = nullptr,
                   std::string *api_base_url = nullptr,
                   boost::json::value *api = nullptr,
                   std::int64_t *timestamp = nullptr) noexcept;

/** Called right before the new file replaces the old one; false keeps
    the old one. */
using CommitCheck = std::function<bool()>;

/**
 * Writes the file at @p path through a temporary file.
 *
 * @throws std::invalid_argument "invalid NOTAM cache location" or
 * "invalid NOTAM API base URL"; std::runtime_error "stale NOTAM cache
 * generation before commit" when @p commit_check refuses (the old file
 * stays); the file's errors
 */
void
SaveToFile(Path path, const boost::json::value &api, GeoPoint location,
           std::uint32_t radius_km, std::uint32_t refresh_interval_min,
           const char *api_base_url, const CommitCheck &commit_check = {});

} // namespace NOTAMCache
