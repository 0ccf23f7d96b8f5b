#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

/**
 * The location of a UTM grid position on WGS84 (the standard transverse
 * Mercator series): zone letters up to 'M' are south of the equator.
 * The inverse of ToUTM().
 */
[[gnu::const]]
GeoPoint
UTMToGeoPoint(unsigned zone_number, char zone_letter,
              double easting, double northing) noexcept;
