#pragma once

#include "Clock.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct BrokenDate;
struct BrokenDateTime;

/** "YYYY-MM-DD"; needs 11 bytes, a smaller buffer gets a cut text. */
void
FormatISO8601Date(std::span<char> buffer, const BrokenDate &date) noexcept;

/** "YYYY-MM-DDThh:mm:ssZ"; needs 21 bytes, a smaller buffer gets a cut text. */
void
FormatISO8601DateTime(std::span<char> buffer, const BrokenDateTime &dt) noexcept;

/** "YYYY-MM-DDThh:mm:ssZ" of a time in milliseconds since the epoch
    (a file's modification time), the seconds cut off. */
std::string
FormatISO8601UnixMilliseconds(std::int64_t ms);

/**
 * Parses a strict UTC timestamp "YYYY-MM-DDThh:mm:ss[.fraction]Z".
 *
 * @throws std::runtime_error naming the text and the fault
 */
TimePoint
ParseISO8601(std::string_view text);
