#include "TaskGlide/AircraftStateFilter.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <cmath>

namespace {

/** Longest gap between two states that is still filtered, s. */
constexpr double MAX_GAP = 60;
/** Longest plausible step between two states, m. */
constexpr double MAX_JUMP = 1000;
/** Fastest plausible ground speed, m/s. */
constexpr double MAX_SPEED = 343;

/** The low-pass design whose normalised frequency is 0.7344 / cutoff. */
constexpr bool LOW_PASS_VARIANT = true;

} // namespace

AircraftStateFilter::AircraftStateFilter(double cutoff_wavelength) noexcept
  : x(0), y(0), x_speed(0), y_speed(0), altitude_speed(0)
{
  x_diff_filter.Reset(0, 0);
  y_diff_filter.Reset(0, 0);
  altitude_diff_filter.Reset(0, 0);

  // a fresh filter has no coefficients; a failed design must still leave a usable one
  if (!Design(cutoff_wavelength))
    Design(10);

  x_low_pass.Reset(0);
  y_low_pass.Reset(0);
  altitude_low_pass.Reset(0);

  last_state.Reset();
}

bool
AircraftStateFilter::Design(double cutoff_wavelength) noexcept
{
  bool ok = x_low_pass.Design(cutoff_wavelength, LOW_PASS_VARIANT);
  ok = y_low_pass.Design(cutoff_wavelength, LOW_PASS_VARIANT) && ok;
  ok = altitude_low_pass.Design(cutoff_wavelength, LOW_PASS_VARIANT) && ok;
  return ok;
}

void
AircraftStateFilter::Reset(const AircraftState &state) noexcept
{
  last_state = state;

  x = 0;
  y = 0;
  x_speed = 0;
  y_speed = 0;
  altitude_speed = 0;

  x_low_pass.Reset(0);
  y_low_pass.Reset(0);
  altitude_low_pass.Reset(0);

  x_diff_filter.Reset(0, 0);
  y_diff_filter.Reset(0, 0);
  altitude_diff_filter.Reset(state.altitude, 0);
}

void
AircraftStateFilter::Update(const AircraftState &state) noexcept
{
  const double dt = state.time - last_state.time;
  if (!last_state.HasTime() || !last_state.location.IsValid() || !state.location.IsValid() ||
      !(dt >= 0) || dt > MAX_GAP) {
    Reset(state);
    return;
  }

  if (dt == 0)
    return;

  const GeoVector vector(last_state.location, state.location);
  if (vector.distance > MAX_JUMP || vector.distance / dt > MAX_SPEED) {
    Reset(state);
    return;
  }

  const auto [sin_bearing, cos_bearing] = vector.bearing.SinCos();
  x += vector.distance * sin_bearing;
  y += vector.distance * cos_bearing;

  // per update, the difference filters give metres; divided by dt they give m/s
  const double inv_dt = 1 / dt;
  x_speed = x_low_pass.Update(x_diff_filter.Update(x) * inv_dt);
  y_speed = y_low_pass.Update(y_diff_filter.Update(y) * inv_dt);
  altitude_speed = altitude_low_pass.Update(altitude_diff_filter.Update(state.altitude) * inv_dt);

  last_state = state;
}

double
AircraftStateFilter::GetSpeed() const noexcept
{
  return std::hypot(x_speed, y_speed);
}

Angle
AircraftStateFilter::GetBearing() const noexcept
{
  return Angle::Radians(std::atan2(x_speed, y_speed));
}

AircraftState
AircraftStateFilter::GetPredictedState(double t) const noexcept
{
  AircraftState state = last_state;
  state.ground_speed = GetSpeed();
  state.vario = altitude_speed;
  state.altitude = last_state.altitude + altitude_speed * t;
  state.location = GeoVector(GetSpeed() * t, GetBearing()).EndPoint(last_state.location);
  return state;
}
