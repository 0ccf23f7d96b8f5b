#pragma once

#include <chrono>
#include <cstdint>

/** Minutes since midnight, for times of day that need no more precision. */
using TimeSinceMidnight = std::chrono::duration<std::uint16_t, std::ratio<60>>;

/** A signed count of minutes, used for UTC offsets. */
using RoughTimeDelta = std::chrono::duration<std::int16_t, std::ratio<60>>;
