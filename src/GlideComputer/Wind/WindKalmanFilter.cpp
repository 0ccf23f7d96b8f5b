#include "WindKalmanFilter.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

#include <algorithm>
#include <cmath>

void
WindKalmanFilter::Reset() noexcept
{
  reset_pending = true;
  samples = 0;
  last_ground_speed_available.Clear();
  last_airspeed_available.Clear();
  blackout_end = -1;
}

void
WindKalmanFilter::Step(float u_east, float u_north, float tas) noexcept
{
  if (reset_pending) {
    w_east = w_north = 0;
    k = 1;
    p = 0.04f;
    reset_pending = false;
  }

  const float dx = u_east - w_east, dy = u_north - w_north;
  const float d = std::hypot(dx, dy);
  if (!(d > 0))
    return;

  const float e = tas - k * d;
  const float g = (k / d) * p * e;
  const float new_east = w_east + (w_east - u_east) * g;
  const float new_north = w_north + (w_north - u_north) * g;
  const float new_k = std::clamp(k + d * 1e-5f * e, 0.5f, 1.5f);
  const float new_p = p + (0.01f - p) * 0.01f;

  w_east = new_east;
  w_north = new_north;
  k = new_k;
  p = new_p;
  ++samples;
}

SpeedVector
WindKalmanFilter::GetWind() const noexcept
{
  /* the air moves towards w; the wind comes from -w */
  const double east = -w_east, north = -w_north;
  return SpeedVector(Angle::Radians(std::atan2(east, north)).AsBearing(),
                     std::hypot(east, north));
}

WindKalmanFilter::Result
WindKalmanFilter::Update(const MoreData &basic,
                         const DerivedInfo &calculated) noexcept
{
  const Result none{0, SpeedVector::Zero()};

  if (!calculated.flight.flying) {
    Reset();
    return none;
  }

  if (!basic.track_available || !basic.ground_speed_available ||
      !basic.airspeed_available || !basic.airspeed_real ||
      basic.true_airspeed < 1) {
    blackout_end = -1;
    return none;
  }

  const auto age = [&](Validity v) {
    return basic.clock - double(v.ToInteger()) / Validity::RESOLUTION;
  };
  if ((last_ground_speed_available &&
       age(last_ground_speed_available) > 300) ||
      (last_airspeed_available && age(last_airspeed_available) > 300))
    Reset();

  if (!basic.ground_speed_available.IsNewerThan(last_ground_speed_available) ||
      !basic.airspeed_available.IsNewerThan(last_airspeed_available))
    return none;

  last_ground_speed_available = basic.ground_speed_available;
  last_airspeed_available = basic.airspeed_available;

  if (calculated.circling.circling)
    samples = 0;

  constexpr double max_turn = 20 * Angle::kDegreesToRadians;
  if (std::fabs(calculated.circling.turn_rate) > max_turn ||
      (basic.acceleration.available && basic.acceleration.real &&
       std::fabs(basic.acceleration.g_load - 1) > 0.3)) {
    blackout_end = basic.time + 3;
    return none;
  }

  if (blackout_end >= 0 && basic.time < blackout_end)
    return none;
  blackout_end = -1;

  Step(float(basic.ground_speed * basic.track.sin()),
       float(basic.ground_speed * basic.track.cos()),
       float(basic.true_airspeed));

  if (samples == 0 || samples % 10 != 0)
    return none;

  const unsigned quality = samples < 30 ? 1 : samples < 120 ? 2
    : samples < 600 ? 3 : 4;
  return {quality, GetWind()};
}
