#pragma once

#include <cstddef>
#include <span>
#include <string_view>

/** One named zone and its rule in the POSIX TZ format. */
struct TimeZoneEntry {
  std::string_view name;
  std::string_view rule;
};

/** The rows of the built-in table. */
constexpr std::size_t TIME_ZONE_COUNT = 417;

/**
 * The built-in time zone table, sorted by name in byte order.  Generated
 * by scripts/generate-time-zones from tzdata.
 */
[[gnu::const]] std::span<const TimeZoneEntry>
GetTimeZoneTable() noexcept;
