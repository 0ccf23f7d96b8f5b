#pragma once

#include "Clock.hpp"
#include "TimeZoneTable.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

/** When daylight time begins or ends within a year. */
struct TransitionRule {
  enum class Kind : std::uint8_t {
    /** "Mm.w.d": weekday d of week w (5 = last) of month m */
    MONTH_WEEK_DAY = 0,

    /** "Jn": day 1 to 365, 29 February never counted */
    JULIAN = 1,

    /** "n": day 0 to 365, 29 February counted */
    ZERO_BASED = 2,
  };

  Kind kind = Kind::MONTH_WEEK_DAY;
  std::uint8_t month = 1, week = 1, weekday = 0;
  std::uint16_t day = 0;

  /** local time of day of the change; may be negative or above 24 h */
  std::int64_t time = 7200;
};

/** A parsed POSIX TZ rule; offsets are seconds east of Greenwich. */
struct ZoneRule {
  std::int32_t standard_offset = 0;
  std::int32_t daylight_offset = 0;
  bool has_daylight = false;
  TransitionRule start, end;
  bool valid = false;
};

/** The table row named exactly @p name, or nullptr. */
[[gnu::pure]] const TimeZoneEntry *
FindTimeZone(std::string_view name) noexcept;

/** Parses a POSIX TZ rule; valid is false when the text is not accepted. */
[[gnu::pure]] ZoneRule
ParseZoneRule(std::string_view text) noexcept;

/** The UTC offset of a valid @p rule in effect at @p t. */
[[gnu::pure]] std::chrono::seconds
ZoneUTCOffsetAt(const ZoneRule &rule, TimePoint t) noexcept;

/**
 * The UTC offset of the named zone at @p t, or nothing when the zone is
 * unknown or its rule is not valid.
 */
[[gnu::pure]] std::optional<std::chrono::seconds>
GetZoneUTCOffset(std::string_view name, TimePoint t) noexcept;

/** Puts GetZoneUTCOffset() into the GetTimeZoneOffset hook. */
void
InstallTimeZoneRules() noexcept;
