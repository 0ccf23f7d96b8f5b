#include "UTMToGeoPoint.hpp"

#include <cmath>

namespace {

constexpr double semi_major_axis = 6378137;
constexpr double e2 = 0.00669438;
constexpr double e2_prime = 0.006739496752268451;
constexpr double k0 = 0.9996;
constexpr double false_easting = 500000;
constexpr double false_northing_south = 10000000;

} // namespace

GeoPoint
UTMToGeoPoint(unsigned zone_number, char zone_letter,
              double easting, double northing) noexcept
{
  const double x = easting - false_easting;
  double y = northing;
  if (zone_letter < 'N')
    y -= false_northing_south;

  const double e4 = e2 * e2, e6 = e4 * e2;
  const double sqrt_1_e2 = std::sqrt(1 - e2);
  const double e1 = (1 - sqrt_1_e2) / (1 + sqrt_1_e2);
  const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;

  /* the footpoint latitude from the meridian arc */
  const double m = y / k0;
  const double mu = m / (semi_major_axis * (1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
  const double phi1 = mu
    + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu)
    + (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu)
    + (151 * e1_3 / 96) * std::sin(6 * mu)
    + (1097 * e1_4 / 512) * std::sin(8 * mu);

  const double sin_phi1 = std::sin(phi1), cos_phi1 = std::cos(phi1);
  const double tan_phi1 = sin_phi1 / cos_phi1;
  const double w = 1 - e2 * sin_phi1 * sin_phi1;
  const double n1 = semi_major_axis / std::sqrt(w);
  const double t1 = tan_phi1 * tan_phi1;
  const double c1 = e2_prime * cos_phi1 * cos_phi1;
  const double r1 = semi_major_axis * (1 - e2) / (w * std::sqrt(w));
  const double d = x / (n1 * k0);
  const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d;

  const double latitude = phi1 - (n1 * tan_phi1 / r1) *
    (d2 / 2
     - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * e2_prime) * d4 / 24
     + (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * e2_prime - 3 * c1 * c1) * d6 / 720);

  const double longitude_offset =
    (d - (1 + 2 * t1 + c1) * d3 / 6
     + (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * e2_prime + 24 * t1 * t1) * d5 / 120)
    / cos_phi1;

  const double central_meridian = double(int(zone_number) * 6 - 183);

  return GeoPoint(Angle::Degrees(central_meridian) + Angle::Radians(longitude_offset),
                  Angle::Radians(latitude));
}
