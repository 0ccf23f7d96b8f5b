#pragma once

#include "Foundation/Time/RoughTime.hpp"

#include <chrono>
#include <span>

/*
 * Clock times and durations as shown to the pilot.  Every function cuts
 * its text to the buffer it is given; a buffer of at least 32 bytes holds
 * every text.
 */

/** "[-]HH:MM"; values beyond a day wrap (90000 s give "01:00"). */
void
FormatTimeHHMM(std::span<char> buffer, std::chrono::seconds t) noexcept;

/**
 * "HH:MM" of a UTC time of day moved by @p offset, truncated to whole
 * seconds.  A value that is not a number gives an empty text.
 */
void
FormatLocalTimeHHMM(std::span<char> buffer, double utc_time_of_day,
                    RoughTimeDelta offset) noexcept;

/**
 * The InfoBox form: "[-]HH:MM" with the seconds "SS" as small text, or
 * "[-]MM'SS" below an hour with an empty small text; ">24h" and "<-24h"
 * beyond a day.  The main buffer needs 7 bytes, the small one 3.
 */
void
FormatTimeTwoLines(std::span<char> main, std::span<char> small,
                   std::chrono::seconds t) noexcept;

/**
 * A duration such as "1 h 2 min": at most @p max_parts consecutive units
 * from the largest that is not zero, with zero units at the end left out;
 * "0 sec" for zero.
 */
void
FormatTimeSpan(std::span<char> buffer, std::chrono::seconds t,
               unsigned max_parts, const char *separator = " ") noexcept;
