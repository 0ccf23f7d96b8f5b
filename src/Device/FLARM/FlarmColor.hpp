#pragma once

#include <cstdint>

/** The friend colours a pilot can give to FLARM traffic. */
enum class FlarmColor : std::uint8_t {
  NONE = 0,
  GREEN = 1,
  BLUE = 2,
  YELLOW = 3,
  MAGENTA = 4,
};
