#pragma once

#include "NOTAM.hpp"
#include "FlightData/Settings/NotamSettings.hpp"
#include "Foundation/OS/Event/CoTask.hpp"

#include <boost/json/value.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CurlGlobal;
class ProgressListener;

/** NOTAM id to the "lastUpdated" text of the version held. */
using KnownNOTAMMap = std::unordered_map<std::string, std::string>;

/**
 * The client of the NOTAM proxy service: one request for a circle around
 * a position, optionally as a delta against the NOTAMs already held, and
 * the parsers of its GeoJSON-like answer (also used for the cache file).
 */
namespace NOTAMClient {

struct NOTAMResponse {
  /** from "items"; empty without */
  std::vector<NOTAM> notams;

  /** "delta" */
  bool delta = false;

  /** "removedIds" */
  std::vector<std::string> removed_ids;

  /** the whole answer, for the cache file and later merges */
  boost::json::value api_payload;
};

/**
 * The request URL: the base, "?", "&" or nothing, then longitude,
 * latitude (degrees, shortest exact form) and the radius in nautical
 * miles with two decimals, at most 99.89.
 */
std::string
BuildRequestURL(std::string_view base_url, GeoPoint location,
                unsigned radius_km);

/**
 * Fetches the NOTAMs of @p settings' radius around @p location on the I/O
 * loop; the task starts when it is awaited.  With @p known entries that
 * carry a "lastUpdated", the request is a POST asking for a delta; else a
 * GET.  Only "api_base_url" and "radius_km" of @p settings are used (it
 * is copied); @p progress and @p known must live until the task ends.
 *
 * @throws std::runtime_error for an invalid position, an empty base URL
 * ("NOTAM API base URL is empty"), a status other than 200 ("Failed to
 * fetch NOTAMs: HTTP {}") or a malformed answer; transfer errors as the
 * HTTP client reports them
 */
Co::Task<NOTAMResponse>
CoFetch(CurlGlobal &curl, NOTAMSettings settings, GeoPoint location,
        ProgressListener &progress, const KnownNOTAMMap *known = nullptr);

/** The answer object: "delta", "removedIds" and "items" checked. */
NOTAMResponse
ParseNOTAMResponse(boost::json::value json);

/** The records of an object whose "items" is an array. */
std::vector<NOTAM>
ParseNOTAMGeoJSON(const boost::json::value &json);

std::vector<NOTAM>
ParseNOTAMGeoJSON(std::string_view text);

/**
 * Every feature of the array; a failing feature is dropped.
 *
 * @throws std::runtime_error "All NOTAM items failed to parse: {}" when
 * none of a non-empty array gave a record
 */
std::vector<NOTAM>
ParseNOTAMItems(const boost::json::array &items);

/** One record per geometry of the feature. */
std::vector<NOTAM>
ParseNOTAMFeature(const boost::json::value &feature);

/**
 * The geometries of a feature's "geometry" object; a point becomes a
 * circle when @p notam_json carries a usable "radius" (nautical miles).
 */
std::vector<NOTAM::NOTAMGeometry>
ParseNOTAMGeometries(const NOTAM &notam, const boost::json::object &notam_json,
                     const boost::json::object &geometry);

} // namespace NOTAMClient
