#pragma once

#include "Clock.hpp"
#include "RoughTime.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

/**
 * The offset from UTC of the named time zone at the given time point, or
 * nothing when the name is not a known zone.  Must not throw.
 *
 * Default: every zone is unknown.  The start-up installs the built-in
 * table's rules (InstallTimeZoneRules() in TimeZone.hpp).
 */
inline Hook<std::optional<std::chrono::seconds>(std::string_view, TimePoint)>
GetTimeZoneOffset{
  [](std::string_view, TimePoint) -> std::optional<std::chrono::seconds> {
    return std::nullopt;
  }};

/** Where the UTC offset comes from. */
enum class UTCOffsetSource : std::uint8_t {
  /** the operating system's current offset */
  SYSTEM = 0,

  /** the offset of a named time zone */
  TIME_ZONE = 1,

  /** the stored offset (this and every other value) */
  MANUAL = 2,
};

/** Where the user's UTC offset comes from, and the stored one. */
struct UTCOffsetSetting {
  /** a UTCOffsetSource value */
  std::uint8_t mode;

  /** the zone's name for mode 1 */
  StaticString<64> time_zone;

  /** the offset of every other mode */
  RoughTimeDelta offset;
};

/**
 * The UTC offset in effect now: mode 0 the process's time zone (daylight
 * time included; 0 without a zone), mode 1 the named zone's (0 when it is
 * unknown), any other mode @p stored.
 */
RoughTimeDelta
GetUTCOffsetMinutes(std::uint8_t mode, std::string_view time_zone,
                    RoughTimeDelta stored) noexcept;

/** The process's time zone offset at @p tp, east positive (mode 0). */
std::chrono::seconds
GetSystemUTCOffset(TimePoint tp) noexcept;

inline RoughTimeDelta
GetUTCOffsetMinutes(const UTCOffsetSetting &setting) noexcept
{
  return GetUTCOffsetMinutes(setting.mode, setting.time_zone, setting.offset);
}
