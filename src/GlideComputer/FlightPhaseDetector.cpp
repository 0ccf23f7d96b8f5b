#include "FlightPhaseDetector.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

#include <algorithm>

void
FlightPhaseDetector::Reset() noexcept
{
  time_step.Reset();
  stationary_clock = moving_clock = 0;
  moving_since_time = -1;
  moving_since_location = GeoPoint::Invalid();
  moving_since_altitude = 0;
  stationary_since_time = -1;
  stationary_since_location = GeoPoint::Invalid();
  climb_count = 0;
  last_slow_altitude = 0;
  ground_altitude = -1;
  release_candidate_time = -1;
  release_candidate_location = GeoPoint::Invalid();
  release_candidate_altitude = 0;
  power_on_candidate_time = power_off_candidate_time = -1;
  power_on_candidate_location = power_off_candidate_location = GeoPoint::Invalid();
}

static bool
IsMoving(const MoreData &basic, double v) noexcept
{
  double speed = basic.ground_speed;
  if (basic.airspeed_available) {
    if (basic.airspeed_real || basic.ground_speed >= 0.25 * v)
      speed = std::max(basic.ground_speed, basic.true_airspeed);
    else
      speed = (basic.ground_speed + basic.true_airspeed) / 2;
  }
  return v <= speed;
}

void
FlightPhaseDetector::Compute(double takeoff_speed, const MoreData &basic,
                             const DerivedInfo &calculated,
                             FlyingState &flight) noexcept
{
  if (!basic.time_available || !basic.location_available)
    return;

  const double time = basic.time;
  const double dt = time_step.Update(time, 0.5, 180);
  if (dt < 0) {
    Reset();
    flight.Reset();
    return;
  }
  if (dt == 0)
    return;

  const auto h = basic.GetAnyAltitude();

  if (!basic.airspeed_available && !calculated.altitude_agl_valid && h &&
      ground_altitude >= 0 && *h > ground_altitude + 250) {
    const double above = *h - ground_altitude;
    if (above > 1000)
      takeoff_speed *= 0.25;
    else if (above > 500)
      takeoff_speed *= 0.5;
    else
      takeoff_speed *= 2. / 3.;
  }

  const double step = std::min(dt, 5.);

  if (IsMoving(basic, takeoff_speed) ||
      (calculated.altitude_agl_valid && calculated.altitude_agl >= 300)) {
    CountMoving(flight, time, dt, basic.location, h ? *h : 0);
  } else if (!flight.flying) {
    CountStationary(flight, time, dt, basic.location);
  } else if (!IsMoving(basic, takeoff_speed / 2)) {
    if (h) {
      if (*h > last_slow_altitude + 0.1)
        climb_count = std::min(climb_count + step, 20.);
      else
        climb_count = std::max(climb_count - step, 0.);
      last_slow_altitude = *h;
      if (climb_count < 1 + dt)
        CountStationary(flight, time, dt, basic.location);
    } else
      CountStationary(flight, time, dt, basic.location);
  }

  if (basic.engine_noise_level_available) {
    const unsigned enl = basic.engine_noise_level;
    if (enl >= 501) {
      if (power_on_candidate_time < 0) {
        power_on_candidate_time = time;
        power_on_candidate_location = basic.location;
      }
      power_off_candidate_time = -1;
    } else if (enl <= 350) {
      if (power_off_candidate_time < 0) {
        power_off_candidate_time = time;
        power_off_candidate_location = basic.location;
      }
      power_on_candidate_time = -1;
    }

    if (power_on_candidate_time >= 0 && power_off_candidate_time < 0 &&
        time - power_on_candidate_time >= 30) {
      flight.powered = true;
      flight.power_on_time = power_on_candidate_time;
      flight.power_on_location = power_on_candidate_location;
    } else if (power_off_candidate_time >= 0 &&
               time - power_off_candidate_time >= 30) {
      flight.powered = false;
      flight.power_off_time = power_off_candidate_time;
      flight.power_off_location = power_off_candidate_location;
    }
  }

  if (h) {
    if (flight.on_ground)
      ground_altitude = *h;
    DetectRelease(flight, time, basic.location, *h);
  } else
    release_candidate_time = -1;

  if (flight.flying && flight.release_time >= 0 &&
      flight.release_location.IsValid()) {
    const double d = basic.location.Distance(flight.release_location);
    if (d > flight.far_distance) {
      flight.far_distance = d;
      flight.far_location = basic.location;
    }
  }
}

void
FlightPhaseDetector::Finish(FlyingState &flight, double time) noexcept
{
  if (flight.flying && stationary_clock >= 5) {
    moving_clock = 0;
    Check(flight, time);
  }
}

void
FlightPhaseDetector::CountMoving(FlyingState &flight, double time, double dt,
                                 const GeoPoint &location,
                                 double altitude) noexcept
{
  moving_clock = std::min(moving_clock + std::min(dt, 5.), 30.);
  if (moving_since_time < 0) {
    moving_since_time = time;
    moving_since_location = location;
    moving_since_altitude = altitude;
  }

  stationary_clock = 0;
  stationary_since_time = -1;
  Check(flight, time);
}

void
FlightPhaseDetector::CountStationary(FlyingState &flight, double time,
                                     double dt, const GeoPoint &location) noexcept
{
  if (moving_clock > 0) {
    moving_clock -= std::min(dt, 5.);
    if (moving_clock <= 0) {
      moving_clock = 0;
      moving_since_time = -1;
    }
  }

  stationary_clock = std::min(stationary_clock + std::min(dt, 5.), 60.);
  if (stationary_since_time < 0) {
    stationary_since_time = time;
    stationary_since_location = location;
  }

  Check(flight, time);
}

void
FlightPhaseDetector::Check(FlyingState &flight, double time) noexcept
{
  if (flight.flying) {
    flight.flight_time = time - flight.takeoff_time;
    if (moving_clock > 0) {
      flight.on_ground = false;
      return;
    }

    /* landed where it stopped moving */
    flight.flying = false;
    if (stationary_since_time >= 0) {
      flight.flight_time = stationary_since_time - flight.takeoff_time;
      flight.landing_time = stationary_since_time;
      flight.landing_location = stationary_since_location;
    } else {
      flight.landing_time = time;
    }
  } else if (moving_clock >= 10) {
    flight.flying = true;
    flight.takeoff_time = moving_since_time;
    flight.takeoff_location = moving_since_location;
    flight.takeoff_altitude = moving_since_altitude;
    flight.flight_time = 0;
    flight.release_time = -1;
    release_candidate_time = -1;
    flight.power_on_time = flight.power_off_time = -1;
    flight.far_distance = -1;
    flight.landing_time = -1;
    flight.far_location = GeoPoint::Invalid();
    flight.landing_location = GeoPoint::Invalid();
    flight.on_ground = false;
    return;
  }

  flight.on_ground = stationary_clock >= 10;
}

void
FlightPhaseDetector::DetectRelease(FlyingState &flight, double time,
                                   const GeoPoint &location,
                                   double altitude) noexcept
{
  if (!flight.flying || flight.release_time >= 0 || stationary_clock != 0)
    return;

  if (altitude < flight.takeoff_altitude + 100) {
    release_candidate_time = -1;
    return;
  }

  if (release_candidate_time < 0) {
    release_candidate_time = time;
    release_candidate_location = location;
    release_candidate_altitude = altitude;
    return;
  }

  if (time < release_candidate_time || altitude >= release_candidate_altitude) {
    /* still climbing on tow: the top lies ahead */
    release_candidate_time = -1;
    return;
  }

  if (time - release_candidate_time >= 10) {
    flight.release_time = release_candidate_time;
    flight.release_location = release_candidate_location;
    flight.far_distance = -1;
    flight.far_location = GeoPoint::Invalid();
  }
}

double
TakeoffNavAltitude(const MoreData &basic, const FlyingState &flight) noexcept
{
  const auto h = basic.GetAnyAltitude();
  if (!h || !basic.HasAltitude())
    return flight.takeoff_altitude;
  return flight.takeoff_altitude + (basic.nav_altitude - *h);
}
