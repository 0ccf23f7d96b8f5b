#include "UTM.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <cmath>

namespace {

constexpr double semi_major_axis = 6378137;
constexpr double e2 = 0.00669438;
constexpr double e2_prime = 0.006739496752268451;
constexpr double k0 = 0.9996;
constexpr double false_easting = 500000;
constexpr double false_northing_south = 10000000;

/* the meridian arc series; the third-order terms need e² cubed (using
   e² squared there instead shifts the northing by up to 25 m) */
constexpr double e4 = e2 * e2, e6 = e4 * e2;
constexpr double m1 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
constexpr double m2 = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
constexpr double m3 = 15 * e4 / 256 + 45 * e6 / 1024;
constexpr double m4 = 35 * e6 / 3072;

struct Zone {
  unsigned number;
  int central_meridian;
};

Zone
GetZone(double latitude, double longitude) noexcept
{
  if (latitude >= 56 && latitude <= 64 && longitude >= 3 && longitude <= 12)
    return {32, 9};

  if (latitude >= 72 && latitude <= 84 && longitude >= 0) {
    if (longitude <= 9)
      return {31, 3};
    if (longitude <= 21)
      return {33, 15};
    if (longitude <= 33)
      return {35, 27};
    if (longitude <= 42)
      return {37, 39};
  }

  const unsigned number = unsigned(int((longitude + 180) / 6)) + 1;
  return {number, int(number) * 6 - 183};
}

char
GetBand(double latitude) noexcept
{
  static constexpr char letters[] = "CDEFGHJKLMNPQRSTUVWXX";

  const int index = int((latitude + 80) / 8);
  if (index < 0 || index > 20)
    return 0;
  return letters[index];
}

} // namespace

UTMCoordinates
ToUTM(const GeoPoint &location) noexcept
{
  /* a longitude of exactly 180° (or one not normalised) would give the
     zone 61, which does not exist; it is the same meridian as -180° */
  double longitude = location.longitude.AsDelta().Degrees();
  if (longitude >= 180)
    longitude -= 360;

  const double phi = location.latitude.Radians();
  const double latitude = location.latitude.Degrees();

  const Zone zone = GetZone(latitude, longitude);

  UTMCoordinates result;
  result.zone_number = zone.number;
  result.zone_letter = GetBand(latitude);

  const double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
  const double tan_phi = std::tan(phi);
  const double n = semi_major_axis / std::sqrt(1 - e2 * sin_phi * sin_phi);
  const double t = tan_phi * tan_phi;
  const double c = e2_prime * cos_phi * cos_phi;
  const double a = (longitude - zone.central_meridian) * Angle::kDegreesToRadians * cos_phi;

  const double m = semi_major_axis *
    (m1 * phi - m2 * std::sin(2 * phi) + m3 * std::sin(4 * phi)
     - m4 * std::sin(6 * phi));

  const double a2 = a * a, a3 = a2 * a, a4 = a3 * a, a5 = a4 * a, a6 = a5 * a;

  result.easting = k0 * n *
    (a + (1 - t + c) * a3 / 6
     + (4.60910918836843 - 18 * t + t * t + 72 * c) * a5 / 120)
    + false_easting;

  result.northing = k0 *
    (m + n * tan_phi *
     (a2 / 2 + (5 - t + 9 * c + 4 * c * c) * a4 / 24
      + (58.77596607175141 - 58 * t + t * t + 600 * c) * a6 / 720));
  if (latitude < 0)
    result.northing += false_northing_south;

  return result;
}
