#pragma once

#include "Foundation/Time/RoughTime.hpp"
#include "Foundation/Units/Unit.hpp"

#include <string>

struct LocationMapItem;
struct ArrivalAltitudeMapItem;
struct ThermalSource;

/** The two text lines of a map item row. */
struct MapItemRowTexts {
  std::string first, second;
};

/** "Distance: …, Direction: …" and "Elevation: …". */
MapItemRowTexts
GetLocationRowTexts(const LocationMapItem &item);

/**
 * The arrival altitude above terrain and above sea level, and below it
 * the terrain detour or "Unreachable due to terrain.", then "Arrival
 * altitude".
 */
MapItemRowTexts
GetArrivalAltitudeRowTexts(const ArrivalAltitudeMapItem &item);

/** Whether the arrival is reachable with the item's safety height. */
[[gnu::pure]] bool
IsArrivalReachable(const ArrivalAltitudeMapItem &item) noexcept;

/**
 * "Thermal" and "Avg. lift: … - left … ago (HH:MM)"; @p now is the UTC
 * time of day in seconds, the thermal of the previous day when earlier.
 */
MapItemRowTexts
GetThermalRowTexts(const ThermalSource &thermal, double now,
                   RoughTimeDelta utc_offset);

/**
 * A RASP value in the user's unit of @p group: no decimals from 100 on,
 * signed in the vertical-speed group; empty when not @p valid.  At most
 * 31 bytes.
 */
std::string
FormatRaspValue(double value, UnitGroup group, bool valid);
