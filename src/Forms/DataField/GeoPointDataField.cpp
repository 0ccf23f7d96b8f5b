#include "GeoPointDataField.hpp"
#include "Foundation/Geo/Angle.hpp"

void
GeoPointDataField::ModifyValue(const GeoPoint &v) noexcept
{
  if (v.latitude == value.latitude && v.longitude == value.longitude)
    return;
  value = v;
  Modified();
}

const char *
GeoPointDataField::GetAsString() const noexcept
{
  if (!(value.latitude.Radians() <= Angle::HalfCircle().Radians()) ||
      FormatGeoPoint(value, buffer, sizeof(buffer), format, ' ') == nullptr)
    buffer[0] = 0;
  return buffer;
}
