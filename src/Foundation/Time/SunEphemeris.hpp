#pragma once

#include "RoughTime.hpp"
#include "Foundation/Geo/Angle.hpp"

struct GeoPoint;
struct BrokenDateTime;

/**
 * A low-precision solar model: sunrise, sunset, twilight and the sun's
 * azimuth, good to about a minute.
 *
 * Where the sun does not rise or set that day (polar night or midnight
 * sun), the times are not numbers: callers must test for NaN.
 */
namespace SunEphemeris {

/* clock times in hours (0 to 24) in the time zone of the given offset */
struct Result {
  double day_length;
  double morning_twilight;
  double evening_twilight;
  double time_of_noon;
  double time_of_sunset;
  double time_of_sunrise;
  Angle azimuth;
};

/** Only the whole hour of @p date_time takes part in the times. */
Result
CalcSunTimes(const GeoPoint &location, const BrokenDateTime &date_time,
             RoughTimeDelta utc_offset) noexcept;

/** The sun's azimuth from north at the clock time of @p date_time. */
Angle
CalcAzimuth(const GeoPoint &location, const BrokenDateTime &date_time,
            RoughTimeDelta utc_offset) noexcept;

} // namespace SunEphemeris
