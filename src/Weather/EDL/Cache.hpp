#pragma once

#include "Foundation/OS/Path.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/**
 * The isobar forecasts of the EDL service: one MBTiles file per whole
 * UTC hour and pressure level, kept in "weather/edl/mbtiles" of the
 * primary data directory.
 */
namespace EDL {

/** The five pressure levels in Pa, in this order. */
inline constexpr std::array<unsigned, 5> LEVELS{50000, 60000, 70000, 80000, 90000};

/** Hours of a UTC day times levels: a complete day. */
inline constexpr unsigned FILES_PER_DAY = 24 * LEVELS.size();

/** The production endpoint; a setting may replace it. */
inline constexpr const char *DEFAULT_ENDPOINT =
  "https://edl.zeplor.org/mbtiles/extract_mbtiles_from_date.php";

constexpr bool
IsValidLevel(unsigned level) noexcept
{
  for (unsigned l : LEVELS)
    if (l == level)
      return true;
  return false;
}

/** The level's position in LEVELS, or -1. */
constexpr int
LevelIndex(unsigned level) noexcept
{
  for (unsigned i = 0; i < LEVELS.size(); ++i)
    if (LEVELS[i] == level)
      return int(i);
  return -1;
}

struct Request {
  /** UTC, minute and second 0 */
  BrokenDateTime time;

  /** Pa */
  unsigned level;
};

/** The time with minute and second 0. */
constexpr BrokenDateTime
TruncateToHour(const BrokenDateTime &t) noexcept
{
  return BrokenDateTime{t.year, t.month, t.day, t.hour, 0, 0};
}

/** The whole hour after the time's hour (10:00 and 10:59 give 11:00);
    invalid stays invalid. */
BrokenDateTime
NextFullHour(const BrokenDateTime &t) noexcept;

/** The service endpoint in use (a setting; tests point it at a local
    server). */
const std::string &
GetEndpoint() noexcept;

void
SetEndpoint(std::string_view url);

/** "weather/edl/mbtiles" in the primary data directory, each level
    created when missing. */
AllocatedPath
GetCacheFolder();

/** "YYYYMMDD_HHMMSS_<level>.mbtiles" */
std::string
MakeCacheFileName(const Request &request);

AllocatedPath
MakeCachePath(const Request &request);

/** "YYYY-MM-DD+HH:MM:SS" */
std::string
FormatRequestTime(const Request &request);

/** The request to @p endpoint (default: GetEndpoint()). */
std::string
MakeRequestUrl(const Request &request, std::string_view endpoint = {});

/** The date of a cache file name, when the name is one of ours with a
    plausible time and a valid level. */
std::optional<BrokenDate>
ParseCacheFileName(std::string_view name) noexcept;

struct CachedDay {
  BrokenDate date;
  unsigned count;

  constexpr bool IsComplete() const noexcept {
    return count >= FILES_PER_DAY;
  }
};

/** The days of the cache folder, newest first. */
std::vector<CachedDay>
ListCachedDays();

/** Deletes every cache file of another date; names that do not parse
    stay.  Returns the number of files deleted. */
unsigned
DeleteOtherDays(BrokenDate keep);

/** "%04u-%02u-%02u %02u:00 UTC" */
std::string
FormatHourText(const BrokenDateTime &t);

/** "%04u-%02u-%02u UTC" */
std::string
FormatDateText(const BrokenDate &d);

} // namespace EDL
