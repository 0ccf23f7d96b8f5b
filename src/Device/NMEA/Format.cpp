#include "Format.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace {

/* snprintf that tells whether everything fitted */
[[gnu::format(printf, 3, 4)]] bool
Format(char *buffer, std::size_t size, const char *fmt, ...) noexcept
{
  if (size == 0)
    return false;

  std::va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(buffer, size, fmt, args);
  va_end(args);
  return n >= 0 && static_cast<std::size_t>(n) < size;
}

/**
 * Degrees, minutes and thousandths of a minute, rounded half up; the
 * rounding carries into the degrees.
 */
struct DegreesMinutes {
  unsigned degrees, minutes, thousandths;

  explicit DegreesMinutes(Angle angle) noexcept {
    /* minutes × 1000 per radian */
    const auto m = static_cast<std::uint64_t>(
      angle.AbsoluteRadians() * 3437746.770786 + 0.49999999999999994);
    degrees = static_cast<unsigned>(m / 60000);
    minutes = static_cast<unsigned>((m % 60000) / 1000);
    thousandths = static_cast<unsigned>(m % 1000);
  }
};

void
FormatLatitude(char *buffer, std::size_t size, Angle latitude) noexcept
{
  const DegreesMinutes dm(latitude);
  snprintf(buffer, size, "%02u%02u.%03u,%c", dm.degrees, dm.minutes,
           dm.thousandths, latitude.Radians() < 0 ? 'S' : 'N');
}

void
FormatLongitude(char *buffer, std::size_t size, Angle longitude) noexcept
{
  const DegreesMinutes dm(longitude);
  snprintf(buffer, size, "%03u%02u.%03u,%c", dm.degrees, dm.minutes,
           dm.thousandths, longitude.Radians() < 0 ? 'W' : 'E');
}

void
FormatTime(char *buffer, std::size_t size, const BrokenDateTime &dt) noexcept
{
  snprintf(buffer, size, "%02u%02u%02u.00", unsigned(dt.hour),
           unsigned(dt.minute), unsigned(dt.second));
}

/* empty when the record has no date */
void
FormatDate(char *buffer, std::size_t size, const BrokenDateTime &dt) noexcept
{
  if (static_cast<const BrokenDate &>(dt).IsPlausible())
    snprintf(buffer, size, "%02u%02u%02u", unsigned(dt.day),
             unsigned(dt.month), unsigned(dt.year % 100));
  else
    *buffer = 0;
}

/* "%.1f", or empty for an unknown (negative) dilution */
void
FormatDilution(char *buffer, std::size_t size, double value) noexcept
{
  if (value >= 0)
    snprintf(buffer, size, "%.1f", value);
  else
    *buffer = 0;
}

/**
 * The target's name as a field: at most 15 bytes of whole characters,
 * and nothing that would end the field or the sentence.
 */
void
FormatName(char *buffer, std::size_t size, const char *name) noexcept
{
  CopyTruncateCString(buffer, size, name);
  for (char *p = buffer; *p != 0; ++p)
    if (*p == ',' || *p == '*' || *p == '$' || *p == '!' ||
        static_cast<unsigned char>(*p) < 0x20)
      *p = '_';
}

} // namespace

bool
FormatGPRMC(char *buffer, std::size_t size, const NMEAInfo &info) noexcept
{
  if (!info.time_available || !info.location_available)
    return Format(buffer, size, "GPRMC,,V,,,,,,,,,");

  char time[20], date[20], latitude[20], longitude[20];
  FormatTime(time, sizeof(time), info.date_time_utc);
  FormatDate(date, sizeof(date), info.date_time_utc);
  FormatLatitude(latitude, sizeof(latitude), info.location.latitude);
  FormatLongitude(longitude, sizeof(longitude), info.location.longitude);

  char speed[20] = "";
  if (info.ground_speed_available)
    snprintf(speed, sizeof(speed), "%05.1f",
             Units::ToUserUnit(info.ground_speed, Unit::KNOTS));

  char track[20] = "";
  if (info.track_available)
    snprintf(track, sizeof(track), "%05.1f", info.track.Degrees());

  char variation[20] = ",";
  if (info.variation_available)
    snprintf(variation, sizeof(variation), "%05.1f,%c",
             info.magnetic_variation.AbsoluteDegrees(),
             info.magnetic_variation.Radians() < 0 ? 'W' : 'E');

  return Format(buffer, size, "GPRMC,%s,A,%s,%s,%s,%s,%s,%s",
                time, latitude, longitude, speed, track, date, variation);
}

bool
FormatGPGGA(char *buffer, std::size_t size, const NMEAInfo &info) noexcept
{
  if (!info.time_available || !info.location_available)
    return Format(buffer, size, "GPGGA,,,,,,,,,,M,,,,");

  char time[20], latitude[20], longitude[20];
  FormatTime(time, sizeof(time), info.date_time_utc);
  FormatLatitude(latitude, sizeof(latitude), info.location.latitude);
  FormatLongitude(longitude, sizeof(longitude), info.location.longitude);

  const unsigned satellites =
    info.gps.satellites_used_available && info.gps.satellites_used > 0
    ? unsigned(info.gps.satellites_used)
    : 0;

  char hdop[16];
  FormatDilution(hdop, sizeof(hdop), info.gps.hdop);

  char altitude[20] = "";
  if (info.gps_altitude_available)
    snprintf(altitude, sizeof(altitude), "%.3f", info.gps_altitude);

  return Format(buffer, size, "GPGGA,%s,%s,%s,%u,%02u,%s,%s,M,,,,0000",
                time, latitude, longitude, unsigned(info.gps.fix_quality),
                satellites, hdop, altitude);
}

bool
FormatGPGSA(char *buffer, std::size_t size, const NMEAInfo &info) noexcept
{
  if (!info.gps.satellite_ids_available || !info.location_available)
    return Format(buffer, size, "GPGSA,A,1,,,,,,,,,,,,,,,");

  const unsigned fix_mode = info.gps_altitude_available ? 3 : 2;

  /* twelve entries of at most 11 digits and a comma */
  char satellites[12 * 12 + 1];
  char *p = satellites;
  for (const int id : info.gps.satellite_ids) {
    if (id > 0)
      p += snprintf(p, satellites + sizeof(satellites) - p, "%02u,",
                    unsigned(id));
    else
      *p++ = ',';
  }
  *p = 0;

  char pdop[16], hdop[16], vdop[16];
  FormatDilution(pdop, sizeof(pdop), info.gps.pdop);
  FormatDilution(hdop, sizeof(hdop), info.gps.hdop);
  FormatDilution(vdop, sizeof(vdop), info.gps.vdop);

  return Format(buffer, size, "GPGSA,A,%u,%s%s,%s,%s",
                fix_mode, satellites, pdop, hdop, vdop);
}

bool
FormatGPRMB(char *buffer, std::size_t size, const GeoPoint &here,
            const GeoPoint &target, const char *name) noexcept
{
  if (!here.IsValid() || !target.IsValid())
    return false;

  const GeoVector vector = here.EllipsoidDistanceBearing(target);
  const double range = Units::ToUserUnit(vector.distance,
                                         Unit::NAUTICAL_MILES);
  const double bearing = vector.bearing.AsBearing().Degrees();
  const char arrival = vector.distance < 1000 ? 'A' : 'V';

  if (name == nullptr || *name == 0)
    return Format(buffer, size, "GPRMB,A,,,,,,,,,%06.1f,%04.1f,%c",
                  range, bearing, arrival);

  char safe_name[16], latitude[20], longitude[20];
  FormatName(safe_name, sizeof(safe_name), name);
  FormatLatitude(latitude, sizeof(latitude), target.latitude);
  FormatLongitude(longitude, sizeof(longitude), target.longitude);

  return Format(buffer, size, "GPRMB,A,,,,%s,%s,%s,%06.1f,%04.1f,%c",
                safe_name, latitude, longitude, range, bearing, arrival);
}
