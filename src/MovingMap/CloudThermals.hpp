#pragma once

#include "FlightData/ThermalLocatorInfo.hpp"
#include "Foundation/Util/Hook.hpp"

#include <vector>

/**
 * The thermals that live tracking received from the cloud (position and
 * lift, copied under the tracking glue's lock), while its setting shows
 * them.  Default: none, without live tracking.
 */
inline Hook<std::vector<ThermalSource>()> get_cloud_thermals{
  [] { return std::vector<ThermalSource>{}; }};
