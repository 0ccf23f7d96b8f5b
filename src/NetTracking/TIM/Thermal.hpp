#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <chrono>

namespace TIM {

/** One live thermal of the Thermal Information Map. */
struct Thermal {
  /** when it was reported */
  std::chrono::system_clock::time_point time;
  GeoPoint location;
  /** as the service gives it */
  double climb_rate;
};

} // namespace TIM
