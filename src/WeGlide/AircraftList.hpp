#pragma once

#include "Foundation/OS/Event/CoTask.hpp"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <vector>

class CurlGlobal;
class ProgressListener;

namespace WeGlide {

struct AircraftType {
  std::uint32_t id;
  /** cut at a whole UTF-8 character */
  char name[96];
};

/** Sorted by name (strcoll). */
using AircraftList = std::vector<AircraftType>;

/** The cache file's name in the cache directory. */
constexpr const char *AIRCRAFT_CACHE_NAME = "weglide-aircraft-v1.json";

/**
 * The objects of the array with a numeric "id" and a text "name"; other
 * elements are skipped, and a value that is no array gives none.
 *
 * @throws the JSON library's error for an id that is not an unsigned
 * 32-bit whole number
 */
AircraftList
ParseAircraftList(const boost::json::value &value);

/**
 * Downloads "{base}/aircraft" (at most 25 s) and, when it gave at least
 * one type, writes the whole reply to the cache file; a failure to write
 * it is logged and the list still returned.
 */
Co::Task<AircraftList>
DownloadAircraftList(CurlGlobal &curl, const char *base_url,
                     ProgressListener &progress);

/** Replaces the cache file by @p value (through a temporary file).
    @throws on failure; the old file stays */
void
WriteAircraftCache(const boost::json::value &value);

/** The cached list; empty without a usable cache file. */
AircraftList
LoadAircraftList() noexcept;

/** The name of type @p id in the cache file (read anew each call). */
bool
FindAircraftName(std::uint32_t id, char (&name)[96]) noexcept;

} // namespace WeGlide
