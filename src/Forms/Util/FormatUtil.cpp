#include "FormatUtil.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/Angle.hpp"

#include "Foundation/Util/UTF8.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

bool
FormatUserLatitude(Angle latitude, char *buffer, std::size_t size) noexcept
{
  return FormatLatitude(latitude, buffer, size, GetUserCoordinateFormat());
}

bool
FormatUserLongitude(Angle longitude, char *buffer, std::size_t size) noexcept
{
  return FormatLongitude(longitude, buffer, size, GetUserCoordinateFormat());
}

void
DegreesMinutes1000::Set(double radians) noexcept
{
  const double degrees = std::fabs(radians) * 180 / std::numbers::pi;
  const double whole = std::trunc(degrees);
  const unsigned minutes1000 = unsigned((degrees - whole) * 60000);

  bytes[0] = uint8_t(minutes1000 & 0xff);
  bytes[1] = uint8_t(minutes1000 >> 8);
  bytes[2] = uint8_t(whole);
  if (radians < 0)
    bytes[3] |= 1;
  else
    bytes[3] &= uint8_t(~1u);
}

std::string
GetTimeZoneName(const char *row_text)
{
  if (row_text == nullptr || *row_text == 0)
    return "UTC";
  return row_text;
}

/** Whether @p format converts at most two int-sized integers and
    nothing else. */
static bool
IsTwoIntegerFormat(const char *format) noexcept
{
  unsigned conversions = 0;
  for (const char *p = std::strchr(format, '%'); p != nullptr;
       p = std::strchr(p, '%')) {
    ++p;
    if (*p == '%') {
      ++p;
      continue;
    }

    p += std::strspn(p, "-+ #0");
    p += std::strspn(p, "0123456789");
    if (*p == '.') {
      ++p;
      p += std::strspn(p, "0123456789");
    }

    if (*p == 0 || std::strchr("diuxX", *p) == nullptr ||
        ++conversions > 2)
      return false;
    ++p;
  }
  return true;
}

void
FormatCountsText(char (&buffer)[128], const char *format, unsigned a,
                 int b) noexcept
{
  int n;
  if (format != nullptr && IsTwoIntegerFormat(format)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    n = std::snprintf(buffer, sizeof(buffer), format, a, b);
#pragma GCC diagnostic pop
  } else
    n = std::snprintf(buffer, sizeof(buffer), "%u %d", a, b);

  if (n < 0)
    buffer[0] = 0;
  else if (std::size_t(n) >= sizeof(buffer))
    CropIncompleteUTF8(buffer);
}
