#include "AngleFormatter.hpp"
#include "BufferPrintf.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <cmath>

void
FormatBearing(char *buffer, std::size_t size, Angle value,
              const char *suffix) noexcept
{
  if (buffer == nullptr || size == 0)
    return;

  const double d = value.AsBearing().Degrees();
  if (std::isnan(d)) {
    *buffer = 0;
    return;
  }

  const unsigned degrees = unsigned(std::lround(d));
  if (suffix != nullptr)
    BufferPrintf(buffer, size, "%u° %s", degrees, suffix);
  else
    BufferPrintf(buffer, size, "%u°", degrees);
}

void
FormatAngleDelta(char *buffer, std::size_t size, Angle value) noexcept
{
  if (buffer == nullptr || size == 0)
    return;

  const double d = value.AsDelta().Degrees();
  if (std::isnan(d)) {
    *buffer = 0;
    return;
  }

  const long degrees = std::lround(d);
  if (degrees > 1)
    BufferPrintf(buffer, size, "%ld°»", degrees);
  else if (degrees < -1)
    BufferPrintf(buffer, size, "«%ld°", -degrees);
  else
    BufferPrintf(buffer, size, "«»");
}
