#pragma once

#include <cstddef>
#include <cstdint>

class Angle;
struct GeoPoint;

enum class CoordinateFormat : std::uint8_t {
  DDMMSS = 0,
  DDMMSS_S = 1,
  DDMM_MMM = 2,
  DD_DDDDD = 3,
  UTM = 4,
};

/** The user's coordinate format (process-wide, from the settings). */
CoordinateFormat
GetUserCoordinateFormat() noexcept;

void
SetUserCoordinateFormat(CoordinateFormat format) noexcept;

/*
 * A latitude or longitude with its hemisphere letter, cut at @p size
 * bytes.  Every format is rounded at the precision it prints, so no
 * format writes 60 seconds or 60 minutes.  UTM has no separate latitude
 * and longitude: it gives an empty text and false; so does a value that
 * is not a number.  An unknown format gives an empty text and true.
 */

bool
FormatLatitude(Angle latitude, char *buffer, std::size_t size,
               CoordinateFormat format) noexcept;

bool
FormatLongitude(Angle longitude, char *buffer, std::size_t size,
                CoordinateFormat format) noexcept;

/**
 * The latitude and the longitude joined by @p separator, or the UTM
 * text (zone, band, separator, easting, separator, northing).
 *
 * @return @p buffer, or nullptr if a part cannot be formatted
 */
const char *
FormatGeoPoint(const GeoPoint &location, char *buffer, std::size_t size,
               CoordinateFormat format, char separator = ' ') noexcept;

/** FormatGeoPoint() in the user's coordinate format. */
const char *
FormatUserGeoPoint(const GeoPoint &location, char *buffer, std::size_t size,
                   char separator = ' ') noexcept;
