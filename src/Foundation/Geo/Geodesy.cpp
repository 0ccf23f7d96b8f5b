#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Geodesy;

namespace {

constexpr double kLatitudeLimit = Angle::kQuarterTurn;

/* bound of the inverse iteration: lines up to 10,000 km settle in about
   seven steps; those that need more than this lie within about 1° of the
   antipode, where the series converges slowly or not at all */
constexpr unsigned kMaxInverseSteps = 100;

inline double
Square(double x) noexcept
{
  return x * x;
}

inline double
ClampLatitude(double lat) noexcept
{
  return std::clamp(lat, -kLatitudeLimit, kLatitudeLimit);
}

/** 16384 × A / (1 + ...) as a polynomial: 16384 + u²(4096 + u²(-768 + u²(320 - 175u²))) */
inline double
APolynomial(double u2) noexcept
{
  return 16384 + u2 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
}

inline double
BCoefficient(double u2) noexcept
{
  return u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
}

inline double
DeltaSigma(double B, double sin_sigma, double cos_sigma,
           double cos_2sigma_m) noexcept
{
  const double c2 = Square(cos_2sigma_m);
  return B * sin_sigma *
    (cos_2sigma_m + B / 4 * (cos_sigma * (2 * c2 - 1) -
                             B / 6 * cos_2sigma_m * (4 * Square(sin_sigma) - 3) *
                             (4 * c2 - 3)));
}

} // namespace

void
Geodesy::SphericalDistanceBearing(const GeoPoint &a, const GeoPoint &b,
                                  double *central_angle, Angle *bearing) noexcept
{
  const double lat1 = a.latitude.Radians(), lat2 = b.latitude.Radians();
  const double dlon = b.longitude.Radians() - a.longitude.Radians();

  if (central_angle != nullptr) {
    const double s1 = std::sin((lat2 - lat1) / 2);
    const double s2 = std::sin(dlon / 2);
    const double h = s1 * s1 + std::cos(lat1) * std::cos(lat2) * s2 * s2;
    /* rounding may push h above 1 for nearly antipodal points, where acos
       would give NaN */
    *central_angle = h <= 0 ? 0. : std::acos(1 - 2 * std::min(h, 1.));
  }

  if (bearing != nullptr) {
    double sin_lat1, cos_lat1, sin_lat2, cos_lat2, sin_dlon, cos_dlon;
    ::sincos(lat1, &sin_lat1, &cos_lat1);
    ::sincos(lat2, &sin_lat2, &cos_lat2);
    ::sincos(dlon, &sin_dlon, &cos_dlon);
    const double y = sin_dlon * cos_lat2;
    const double x = cos_lat1 * sin_lat2 - sin_lat1 * cos_lat2 * cos_dlon;
    *bearing = x == 0 && y == 0
      ? Angle::Zero()
      : Angle::Radians(std::atan2(y, x)).AsBearing();
  }
}

void
Geodesy::EllipsoidDistanceBearing(const GeoPoint &a, const GeoPoint &b,
                                  double *distance_r, Angle *bearing_r) noexcept
{
  const double lat1 = a.latitude.Radians(), lat2 = b.latitude.Radians();
  const double L = b.longitude.Radians() - a.longitude.Radians();

  const double U1 = std::atan(kOneMinusFlattening * std::tan(lat1));
  const double U2 = std::atan(kOneMinusFlattening * std::tan(lat2));
  double sinU1, cosU1, sinU2, cosU2;
  ::sincos(U1, &sinU1, &cosU1);
  ::sincos(U2, &sinU2, &cosU2);

  const bool equatorial = std::fabs(lat1) <= 1e-7 && std::fabs(lat2) <= 1e-7;

  double sin_lambda = 0, cos_lambda = 1;
  double sigma = 0, sin_sigma = 0, cos_sigma = 0;
  double cos_sq_alpha = 0, cos_2sigma_m = 0;

  /* one step of the iteration at lambda: the auxiliary-sphere values and
     the next lambda; false when the points coincide */
  const auto step = [&](double lambda, double &lambda_next) noexcept {
    ::sincos(lambda, &sin_lambda, &cos_lambda);
    sin_sigma = std::hypot(cosU2 * sin_lambda,
                           cosU1 * sinU2 - sinU1 * cosU2 * cos_lambda);
    if (sin_sigma == 0)
      return false;

    cos_sigma = sinU1 * sinU2 + cosU1 * cosU2 * cos_lambda;
    sigma = std::atan2(sin_sigma, cos_sigma);
    const double sin_alpha = cosU1 * cosU2 * sin_lambda / sin_sigma;
    cos_sq_alpha = 1 - sin_alpha * sin_alpha;

    if (equatorial) {
      /* avoids the division by cos²α, which is 0 here */
      cos_2sigma_m = -1;
      lambda_next = L + kFlattening * sin_alpha * sigma;
    } else {
      cos_2sigma_m = cos_sigma - 2 * sinU1 * sinU2 / cos_sq_alpha;
      const double C = kFlattening / 16 * cos_sq_alpha *
        (4 + kFlattening * (4 - 3 * cos_sq_alpha));
      lambda_next = L + (1 - C) * kFlattening * sin_alpha *
        (sigma + C * sin_sigma *
         (cos_2sigma_m + C * cos_sigma * (2 * Square(cos_2sigma_m) - 1)));
    }
    return true;
  };

  double lambda = L;
  if (std::fabs(L - Angle::kFullTurn) <= 1e-7) {
    /* a whole turn apart: the same place */
    ::sincos(lambda, &sin_lambda, &cos_lambda);
  } else {
    /* λ converges by a factor of about f per step, so stopping at a fixed
       1e-7 rad leaves λ off by up to f × 1e-7 rad, millimetres on the
       ground; iterate until λ settles within a few units of its last bit
       instead (a handful of steps away from the antipode) */
    bool converged = false;
    for (unsigned i = 0; i < kMaxInverseSteps; ++i) {
      double lambda_next;
      if (!step(lambda, lambda_next)) {
        /* coincident points */
        if (distance_r != nullptr)
          *distance_r = 0;
        if (bearing_r != nullptr)
          *bearing_r = Angle::Zero();
        return;
      }

      const double change = std::fabs(lambda_next - lambda);
      lambda = lambda_next;
      if (change <= 4 * std::numeric_limits<double>::epsilon() *
          std::max(1., std::fabs(lambda))) {
        converged = true;
        break;
      }
    }

    if (!converged || !std::isfinite(lambda)) {
      /* nearly antipodal (lines beyond about 19,900 km), where the series
         does not converge: the sphere gives a defined answer, but there its
         distance can be off by up to about 22 km (0.11 %) and its bearing
         by tens of degrees */
      double central_angle;
      SphericalDistanceBearing(a, b, distance_r != nullptr ? &central_angle : nullptr,
                               bearing_r);
      if (distance_r != nullptr)
        *distance_r = central_angle * kEarthRadius;
      return;
    }

    /* σ and α of the final λ, not those of the step before */
    double unused;
    if (!step(lambda, unused)) {
      if (distance_r != nullptr)
        *distance_r = 0;
      if (bearing_r != nullptr)
        *bearing_r = Angle::Zero();
      return;
    }
  }

  if (distance_r != nullptr) {
    const double u2 = cos_sq_alpha * kSecondEccentricitySquared;
    const double A_b = kSemiMinorAxisBy16384 * APolynomial(u2);
    const double B = BCoefficient(u2);
    const double delta_sigma = DeltaSigma(B, sin_sigma, cos_sigma, cos_2sigma_m);
    *distance_r = A_b * (sigma - delta_sigma);
  }

  if (bearing_r != nullptr)
    *bearing_r = Angle::Radians(std::atan2(cosU2 * sin_lambda,
                                           cosU1 * sinU2 - sinU1 * cosU2 * cos_lambda))
      .AsBearing();
}

std::array<double, 3>
EarthCentred(const GeoPoint &p) noexcept
{
  constexpr double a = 6378137., f = 1 / 298.257223563, e2 = f * (2 - f);
  const double lat = p.latitude.Radians(), lon = p.longitude.Radians();
  const double s = std::sin(lat), c = std::cos(lat);
  const double n = a / std::sqrt(1 - e2 * s * s);
  return {n * c * std::cos(lon), n * c * std::sin(lon), n * (1 - e2) * s};
}

GeoPoint
FindLatitudeLongitude(const GeoPoint &start, Angle bearing,
                      double distance) noexcept
{
  return GeodesicFrom(start).Destination(bearing, distance);
}

/* the terms of the start point, done once for all the destinations from it */
GeodesicFrom::GeodesicFrom(const GeoPoint &_start) noexcept
  :start(_start),
   tanU1(kOneMinusFlattening * std::tan(start.latitude.Radians())),
   cosU1(1 / std::hypot(1., tanU1)),
   sinU1(tanU1 * cosU1)
{
}

GeoPoint
GeodesicFrom::Destination(Angle bearing, double distance) const noexcept
{
  if (!(distance > 0))
    return start;

  double sin_alpha1, cos_alpha1;
  ::sincos(bearing.Radians(), &sin_alpha1, &cos_alpha1);

  const double sigma1 = std::atan2(tanU1, cos_alpha1);
  const double sin_alpha = cosU1 * sin_alpha1;
  const double cos_sq_alpha = 1 - sin_alpha * sin_alpha;
  const double u2 = cos_sq_alpha * kSecondEccentricitySquared;
  const double B = BCoefficient(u2);

  const double sigma0 = distance * kInverseSemiMinorAxisTimes16384 / APolynomial(u2);

  double sigma = sigma0, sigma_previous;
  double sin_sigma, cos_sigma, cos_2sigma_m;
  /* the iteration contracts by a factor of the order of B; the bound
     only guards against a run-away on absurd input */
  unsigned n = 0;
  do {
    cos_2sigma_m = std::cos(2 * sigma1 + sigma);
    ::sincos(sigma, &sin_sigma, &cos_sigma);
    const double delta_sigma = DeltaSigma(B, sin_sigma, cos_sigma, cos_2sigma_m);
    sigma_previous = sigma;
    sigma = sigma0 + delta_sigma;
  } while (std::fabs(sigma - sigma_previous) > 1e-7 && ++n < 100);

  const double tmp = sinU1 * sin_sigma - cosU1 * cos_sigma * cos_alpha1;
  const double lat2 = std::atan2(sinU1 * cos_sigma + cosU1 * sin_sigma * cos_alpha1,
                                 kOneMinusFlattening * std::hypot(sin_alpha, tmp));
  const double lambda = std::atan2(sin_sigma * sin_alpha1,
                                   cosU1 * cos_sigma - sinU1 * sin_sigma * cos_alpha1);
  const double C = kFlattening / 16 * cos_sq_alpha *
    (4 + kFlattening * (4 - 3 * cos_sq_alpha));
  const double L = lambda - (1 - C) * kFlattening * sin_alpha *
    (sigma + C * sin_sigma *
     (cos_2sigma_m + C * cos_sigma * (2 * Square(cos_2sigma_m) - 1)));

  return GeoPoint(Angle::Radians(start.longitude.Radians() + L).AsDelta(),
                  Angle::Radians(ClampLatitude(lat2)));
}

GeoPoint
FindLatitudeLongitudeS(const GeoPoint &start, Angle bearing,
                       double distance) noexcept
{
  if (!(distance > 0))
    return start;

  const double delta = distance * kInverseEarthRadius;
  double sin_delta, cos_delta, sin_theta, cos_theta, sin_lat1, cos_lat1;
  ::sincos(delta, &sin_delta, &cos_delta);
  ::sincos(bearing.Radians(), &sin_theta, &cos_theta);
  ::sincos(start.latitude.Radians(), &sin_lat1, &cos_lat1);

  /* rounding may leave the sine just outside [-1, 1] at the poles */
  const double sin_lat2 = std::clamp(sin_lat1 * cos_delta +
                                     cos_lat1 * sin_delta * cos_theta, -1., 1.);
  const double lat2 = std::asin(sin_lat2);
  const double dlon = std::atan2(sin_theta * sin_delta * cos_lat1,
                                 cos_delta - sin_lat1 * sin_lat2);

  return GeoPoint(Angle::Radians(start.longitude.Radians() + dlon).AsDelta(),
                  Angle::Radians(ClampLatitude(lat2)));
}

double
GeoPoint::Distance(const GeoPoint &other) const noexcept
{
  double central_angle;
  SphericalDistanceBearing(*this, other, &central_angle, nullptr);
  return central_angle * kEarthRadius;
}

Angle
GeoPoint::Bearing(const GeoPoint &other) const noexcept
{
  Angle bearing;
  SphericalDistanceBearing(*this, other, nullptr, &bearing);
  return bearing;
}

double
GeoPoint::EllipsoidDistance(const GeoPoint &other) const noexcept
{
  double distance;
  Geodesy::EllipsoidDistanceBearing(*this, other, &distance, nullptr);
  return distance;
}

Angle
GeoPoint::EllipsoidBearing(const GeoPoint &other) const noexcept
{
  Angle bearing;
  Geodesy::EllipsoidDistanceBearing(*this, other, nullptr, &bearing);
  return bearing;
}

GeoVector
GeoPoint::EllipsoidDistanceBearing(const GeoPoint &other) const noexcept
{
  GeoVector v;
  Geodesy::EllipsoidDistanceBearing(*this, other, &v.distance, &v.bearing);
  return v;
}

double
GeoPoint::ProjectedDistance(const GeoPoint &to,
                            const GeoPoint &location) const noexcept
{
  double d13;
  Angle theta13;
  SphericalDistanceBearing(*this, location, &d13, &theta13);
  if (d13 <= 0)
    return 0;

  double d12;
  Angle theta12;
  SphericalDistanceBearing(*this, to, &d12, &theta12);
  if (d12 <= 0)
    return 0;

  const double sin_d13 = std::sin(d13);
  const double x = std::asin(std::clamp(sin_d13 * (theta13 - theta12).sin(), -1., 1.));
  const double cos_x = std::cos(x);
  /* rounding must not push the square root's argument below 0 or the
     sine above 1 */
  const double along = std::asin(std::min(1., std::sqrt(std::max(0., Square(sin_d13) - Square(std::sin(x)))) / cos_x));

  double sin_lat_a, cos_lat_a, sin_lon_a, cos_lon_a;
  double sin_lat_b, cos_lat_b, sin_lon_b, cos_lon_b;
  ::sincos(latitude.Radians(), &sin_lat_a, &cos_lat_a);
  ::sincos(longitude.Radians(), &sin_lon_a, &cos_lon_a);
  ::sincos(to.latitude.Radians(), &sin_lat_b, &cos_lat_b);
  ::sincos(to.longitude.Radians(), &sin_lon_b, &cos_lon_b);

  const double A = std::sin(d12 - along);
  const double B = std::sin(along);
  const double x3 = A * cos_lat_a * cos_lon_a + B * cos_lat_b * cos_lon_b;
  const double y3 = A * cos_lat_a * sin_lon_a + B * cos_lat_b * sin_lon_b;
  const double z3 = A * sin_lat_a + B * sin_lat_b;

  const GeoPoint foot(Angle::Radians(std::atan2(y3, x3)).AsDelta(),
                      Angle::Radians(ClampLatitude(std::atan2(z3, std::hypot(x3, y3)))));
  return EllipsoidDistance(foot);
}

GeoVector::GeoVector(const GeoPoint &source, const GeoPoint &target) noexcept
{
  Geodesy::EllipsoidDistanceBearing(source, target, &distance, &bearing);
}

GeoPoint
GeoVector::EndPoint(const GeoPoint &start) const noexcept
{
  if (!(distance > 0))
    return start;
  return FindLatitudeLongitude(start, bearing, distance);
}
