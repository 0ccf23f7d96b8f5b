#pragma once

#include <cstdint>

struct GeoPoint;

/** A position in the Universal Transverse Mercator grid on WGS84. */
struct UTMCoordinates {
  std::uint8_t zone_number;

  /** the latitude band, 0 outside the bands (beyond 84° N and 80° S) */
  char zone_letter;

  /** metres */
  double easting, northing;
};

/** Zone, band, easting and northing of @p location, with the Norway and Svalbard zones. */
UTMCoordinates
ToUTM(const GeoPoint &location) noexcept;
