#include "GreatCircle.hpp"

#include "Foundation/Geo/Geodesy.hpp"

#include <algorithm>
#include <cmath>

namespace {

/** The point at @p fraction of the central angle @p delta from a to b. */
GeoPoint
Slerp(const GeoPoint &a, const GeoPoint &b, double delta, double fraction) noexcept
{
  const double sin_delta = std::sin(delta);
  if (sin_delta == 0)
    return a;

  const double fa = std::sin((1 - fraction) * delta) / sin_delta;
  const double fb = std::sin(fraction * delta) / sin_delta;

  const auto [sin_lat_a, cos_lat_a] = a.latitude.SinCos();
  const auto [sin_lat_b, cos_lat_b] = b.latitude.SinCos();
  const auto [sin_lon_a, cos_lon_a] = a.longitude.SinCos();
  const auto [sin_lon_b, cos_lon_b] = b.longitude.SinCos();

  const double x = fa * cos_lat_a * cos_lon_a + fb * cos_lat_b * cos_lon_b;
  const double y = fa * cos_lat_a * sin_lon_a + fb * cos_lat_b * sin_lon_b;
  const double z = fa * sin_lat_a + fb * sin_lat_b;

  const double lat = std::atan2(z, std::hypot(x, y));
  return GeoPoint(Angle::Radians(std::atan2(y, x)),
                  Angle::Radians(std::clamp(lat, -Angle::kQuarterTurn,
                                            Angle::kQuarterTurn)));
}

} // namespace

GeoPoint
GreatCircleIntermediate(const GeoPoint &a, const GeoPoint &b,
                        double distance) noexcept
{
  if (a == b || distance <= 0)
    return a;

  const double total = a.Distance(b);
  if (distance >= total)
    return b;

  return Slerp(a, b, total / Geodesy::kEarthRadius, distance / total);
}

GeoPoint
GreatCircleMiddle(const GeoPoint &a, const GeoPoint &b) noexcept
{
  if (a == b)
    return a;

  return Slerp(a, b, a.Distance(b) / Geodesy::kEarthRadius, 0.5);
}
