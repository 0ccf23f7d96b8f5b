#include "TaskGlide/GlideResult.hpp"
#include "TaskGlide/GlideState.hpp"

#include <algorithm>
#include <cmath>

GlideResult::GlideResult(const GlideState &state, double v) noexcept
  : head_wind(state.head_wind),
    v_opt(v),
    min_arrival_altitude(state.min_arrival_altitude),
    vector(state.vector),
    pure_glide_min_arrival_altitude(state.min_arrival_altitude),
    pure_glide_height(0),
    pure_glide_altitude_difference(state.altitude_difference),
    cruise_track_bearing(Angle::Zero()),
    height_climb(0),
    height_glide(0),
    time_elapsed(0),
    time_virtual(0),
    altitude_difference(state.altitude_difference),
    effective_wind_speed(state.wind.norm),
    effective_wind_angle(state.effective_wind_angle),
    validity(Validity::NotSolved)
{
}

void
GlideResult::Reset() noexcept
{
  head_wind = 0;
  v_opt = 0;
  min_arrival_altitude = 0;
  vector = GeoVector::Zero();
  pure_glide_min_arrival_altitude = 0;
  pure_glide_height = 0;
  pure_glide_altitude_difference = 0;
  cruise_track_bearing = Angle::Zero();
  height_climb = 0;
  height_glide = 0;
  time_elapsed = 0;
  time_virtual = 0;
  altitude_difference = 0;
  effective_wind_speed = 0;
  effective_wind_angle = Angle::Zero();
  validity = Validity::NotSolved;
}

void
GlideResult::Add(const GlideResult &other) noexcept
{
  validity = std::max(validity, other.validity);
  if (validity == Validity::NotSolved)
    return;

  vector.distance += other.vector.distance;
  if (validity != Validity::Valid)
    return;

  if (min_arrival_altitude > other.height_glide + other.min_arrival_altitude) {
    min_arrival_altitude -= other.height_glide;
  } else {
    altitude_difference -=
      other.height_glide + other.min_arrival_altitude - min_arrival_altitude;
    min_arrival_altitude = other.min_arrival_altitude;
  }

  if (pure_glide_min_arrival_altitude >
      other.pure_glide_height + other.pure_glide_min_arrival_altitude) {
    pure_glide_min_arrival_altitude -= other.pure_glide_height;
  } else {
    pure_glide_altitude_difference -= other.pure_glide_height +
      other.pure_glide_min_arrival_altitude - pure_glide_min_arrival_altitude;
    pure_glide_min_arrival_altitude = other.pure_glide_min_arrival_altitude;
  }
  pure_glide_height += other.pure_glide_height;

  height_glide += other.height_glide;
  time_elapsed += other.time_elapsed;
  height_climb += other.height_climb;
  time_virtual += other.time_virtual;
}

void
GlideResult::CalcCruiseBearing() noexcept
{
  if (!IsOk())
    return;

  cruise_track_bearing = vector.bearing;

  const double s = effective_wind_angle.sin();
  if (effective_wind_speed > 0 && s != 0 && v_opt > 0) {
    // a drift larger than the airspeed would give no heading at all; steer the limit instead
    const double x = std::clamp(s * effective_wind_speed / v_opt, -1., 1.);
    cruise_track_bearing -= Angle::asin(x).Half();
  }
}
