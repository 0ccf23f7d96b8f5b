#include "GeoPointFormatter.hpp"
#include "BufferPrintf.hpp"
#include "UTM.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

/* set by the UI thread, read by whoever formats */
std::atomic<CoordinateFormat> user_coordinate_format{CoordinateFormat::DDMMSS};

/**
 * @param width the digits of the degrees: 2 for latitudes, 3 for
 * longitudes
 */
bool
FormatAngle(double value, char *buffer, std::size_t size,
            CoordinateFormat format, int width, char positive,
            char negative) noexcept
{
  if (buffer == nullptr || size == 0)
    return false;

  *buffer = 0;

  if (format == CoordinateFormat::UTM)
    return false;

  if (!std::isfinite(value))
    return false;

  const char letter = value < 0 ? negative : positive;
  const double d = std::fabs(value);

  switch (format) {
  case CoordinateFormat::DDMMSS: {
    int degrees = int(d);
    const double m = (d - degrees) * 60;
    int minutes = int(m);
    int seconds = int((m - minutes) * 60 + 0.5);
    if (seconds >= 60) {
      seconds -= 60;
      ++minutes;
    }
    if (minutes >= 60) {
      minutes -= 60;
      ++degrees;
    }

    BufferPrintf(buffer, size, "%0*d°%02d'%02d\" %c",
                 width, degrees, minutes, seconds, letter);
    return true;
  }

  case CoordinateFormat::DDMMSS_S: {
    /* rounded to tenths of a second before splitting, so that 59.96"
       carries into the minute instead of printing 60.0" */
    const long long tenths = std::llround(d * 36000);
    BufferPrintf(buffer, size, "%0*lld°%02lld'%02lld.%lld\" %c",
                 width, tenths / 36000, tenths / 600 % 60,
                 tenths / 10 % 60, tenths % 10, letter);
    return true;
  }

  case CoordinateFormat::DDMM_MMM: {
    /* the same with thousandths of a minute */
    const long long thousandths = std::llround(d * 60000);
    BufferPrintf(buffer, size, "%0*lld°%02lld.%03lld' %c",
                 width, thousandths / 60000, thousandths / 1000 % 60,
                 thousandths % 1000, letter);
    return true;
  }

  case CoordinateFormat::DD_DDDDD:
    BufferPrintf(buffer, size, "%0*.5f° %c", width + 6, d, letter);
    return true;

  case CoordinateFormat::UTM:
    break;
  }

  /* an unknown format: nothing to write */
  return true;
}

} // namespace

CoordinateFormat
GetUserCoordinateFormat() noexcept
{
  return user_coordinate_format.load(std::memory_order_relaxed);
}

void
SetUserCoordinateFormat(CoordinateFormat format) noexcept
{
  user_coordinate_format.store(format, std::memory_order_relaxed);
}

bool
FormatLatitude(Angle latitude, char *buffer, std::size_t size,
               CoordinateFormat format) noexcept
{
  return FormatAngle(latitude.Degrees(), buffer, size, format, 2, 'N', 'S');
}

bool
FormatLongitude(Angle longitude, char *buffer, std::size_t size,
                CoordinateFormat format) noexcept
{
  return FormatAngle(longitude.Degrees(), buffer, size, format, 3, 'E', 'W');
}

const char *
FormatGeoPoint(const GeoPoint &location, char *buffer, std::size_t size,
               CoordinateFormat format, char separator) noexcept
{
  if (buffer == nullptr || size == 0)
    return nullptr;

  if (format == CoordinateFormat::UTM) {
    const UTMCoordinates utm = ToUTM(location);
    if (!std::isfinite(utm.easting) || !std::isfinite(utm.northing)) {
      *buffer = 0;
      return nullptr;
    }

    /* beyond the bands there is no letter: leave it out instead of
       writing a NUL that would end the text after the zone */
    if (utm.zone_letter != 0)
      BufferPrintf(buffer, size, "%u%c%c%.0f%c%.0f",
                   unsigned(utm.zone_number), utm.zone_letter, separator,
                   utm.easting, separator, utm.northing);
    else
      BufferPrintf(buffer, size, "%u%c%.0f%c%.0f",
                   unsigned(utm.zone_number), separator,
                   utm.easting, separator, utm.northing);
    return buffer;
  }

  if (!FormatLatitude(location.latitude, buffer, size, format))
    return nullptr;

  std::size_t length = std::strlen(buffer);
  if (length + 1 < size) {
    buffer[length++] = separator;
    buffer[length] = 0;

    if (!FormatLongitude(location.longitude, buffer + length, size - length,
                         format))
      return nullptr;
  }

  return buffer;
}

const char *
FormatUserGeoPoint(const GeoPoint &location, char *buffer, std::size_t size,
                   char separator) noexcept
{
  return FormatGeoPoint(location, buffer, size, GetUserCoordinateFormat(),
                        separator);
}
