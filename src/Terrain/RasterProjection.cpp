#include "RasterProjection.hpp"
#include "Foundation/Geo/GeoBounds.hpp"

#include <algorithm>
#include <cmath>

static constexpr double EARTH_RADIUS = 6371000;

static int
ToInt(double value) noexcept
{
  constexpr double LIMIT = 2147483520.;
  if (!(value > -LIMIT))
    return -int(LIMIT);
  if (value > LIMIT)
    return int(LIMIT);
  return int(value);
}

void
RasterProjection::Set(const GeoBounds &bounds, unsigned fine_width,
                      unsigned fine_height) noexcept
{
  const Angle width = (bounds.GetEast() - bounds.GetWest()).AsBearing();
  const Angle height = (bounds.GetNorth() - bounds.GetSouth()).AsBearing();

  x_scale = double(fine_width) / width.Radians();
  x_offset = ToInt(x_scale * bounds.GetWest().Radians());

  y_scale = double(fine_height) / height.Radians();
  y_offset = ToInt(y_scale * bounds.GetNorth().Radians());
}

unsigned
RasterProjection::DistancePixelsFine(double distance) const noexcept
{
  const double pixels = distance / EARTH_RADIUS * y_scale;
  if (!(pixels > 0))
    return 0;
  if (pixels >= 4294967295.)
    return UINT32_MAX;
  return unsigned(pixels);
}

double
RasterProjection::GetDiagonalStep(const GeoPoint &location,
                                  unsigned n) const noexcept
{
  const double step = n * 256. * M_SQRT2;

  const GeoPoint east(location.longitude + Angle::Radians(step / x_scale),
                      location.latitude);
  const GeoPoint north(location.longitude,
                       location.latitude + Angle::Radians(step / y_scale));

  return std::max(location.Distance(east), location.Distance(north)) / 256;
}
