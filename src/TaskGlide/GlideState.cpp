#include "TaskGlide/GlideState.hpp"

#include <cmath>

GlideState::GlideState(const GeoVector &_vector, double _min_arrival_altitude,
                       double aircraft_altitude, const SpeedVector &_wind) noexcept
  : vector(_vector), min_arrival_altitude(_min_arrival_altitude),
    altitude_difference(aircraft_altitude - _min_arrival_altitude)
{
  CalcSpeedups(_wind);
}

void
GlideState::CalcSpeedups(const SpeedVector &_wind) noexcept
{
  if (_wind.norm > 0) {
    wind = _wind;
    wind_speed_squared = wind.norm * wind.norm;
    effective_wind_angle = wind.bearing.Reciprocal() - vector.bearing;
    head_wind = -wind.norm * effective_wind_angle.cos();
  } else {
    wind = SpeedVector::Zero();
    wind_speed_squared = 0;
    effective_wind_angle = Angle::Zero();
    head_wind = 0;
  }
}

double
GlideState::CalcAverageSpeed(double v) const noexcept
{
  if (wind.IsZero())
    return v;

  // positive root of g² + 2·head_wind·g + (wind² − v²) = 0
  const double discriminant = 4 * head_wind * head_wind - 4 * (wind_speed_squared - v * v);
  if (discriminant < 0)
    return -1;

  return (std::sqrt(discriminant) - 2 * head_wind) / 2;
}

double
GlideState::DriftedDistance(double t) const noexcept
{
  if (wind.IsZero())
    return vector.distance;

  const auto [leg_sin, leg_cos] = vector.bearing.SinCos();
  const auto [drift_sin, drift_cos] = wind.bearing.Reciprocal().SinCos();
  const double drift = t * wind.norm;

  const double dx = vector.distance * leg_sin - drift * drift_sin;
  const double dy = vector.distance * leg_cos - drift * drift_cos;
  return std::hypot(dx, dy);
}
