#include "Foundation/Geo/Geoid.hpp"

#include <cmath>

double
GetGeoidSeparation(const GeoPoint &location) noexcept
{
  /* 90 / π: one row or column per 2° */
  constexpr double kScale = 28.64788975655;
  constexpr long kRows = 90, kColumns = 180;

  const double lat = location.latitude.Radians();
  const double lon = location.longitude.AsBearing().Radians();
  if (!std::isfinite(lat) || !std::isfinite(lon))
    return 0;

  const long row = std::lround((Angle::kQuarterTurn - lat) * kScale);
  if (row < 0 || row >= kRows)
    return 0;

  /* 359° and above round to column 180, which is column 0 of the same
     row, not of the next one */
  const long column = std::lround(lon * kScale) % kColumns;

  return int(kGeoidTable[row * kColumns + column]) - 127;
}
