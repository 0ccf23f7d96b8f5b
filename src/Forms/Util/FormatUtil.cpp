#include "FormatUtil.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <cmath>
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
