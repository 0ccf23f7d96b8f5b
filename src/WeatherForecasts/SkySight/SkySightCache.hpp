#pragma once

#include "Foundation/OS/Path.hpp"

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

/**
 * Operations on the flat SkySight cache directory as a whole; they look
 * only at the entries directly in it and keep no state.
 */
namespace SkySightCache {

struct Image {
  AllocatedPath path;
  std::int64_t time = 0;
};

struct Usage {
  std::uint64_t bytes = 0;
  unsigned files = 0;
};

/** The image for @p wanted, else the newest not after now, else the
    earliest after now. */
Image
FindForecastImage(Path directory, std::string_view region,
                  std::string_view layer, std::int64_t wanted,
                  std::int64_t now);

Image
FindForecastImage(Path directory, std::string_view region,
                  std::string_view layer, std::int64_t wanted);

/** The forecast times of the cached images, newest first, each once. */
std::vector<std::int64_t>
CollectForecastTimes(Path directory, std::string_view region,
                     std::string_view layer);

Usage
GetUsage(Path directory);

/** Deletes every file but "*.cache"; what was deleted. */
Usage
ClearDownloadedData(Path directory);

/**
 * The age clean-up: with @p date_known (the flight data has a time and
 * a plausible date), forecast files more than 12 hours old; always
 * "*.tmp" older than 6 hours and "*.json" older than 1 hour.  Returns
 * @p date_known.  Never throws.
 */
bool
CleanUp(Path directory, bool date_known,
        std::chrono::system_clock::time_point now) noexcept;

bool
CleanUp(Path directory, bool date_known) noexcept;

} // namespace SkySightCache
