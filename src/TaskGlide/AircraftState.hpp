#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "TaskGlide/SpeedVector.hpp"

/**
 * The aircraft state that the glide computer builds for each fix and hands to the task engine,
 * the route planner and the airspace warnings.
 */
struct AircraftState {
  /** Invalid point when unknown. */
  GeoPoint location;
  /** Navigation altitude, metres; 0 when unknown. */
  double altitude;
  /** Height above ground, metres; 0 when unknown. */
  double altitude_agl;
  /** Seconds of the day; -1 when unknown. */
  double time;
  /** m/s */
  double ground_speed;
  /** m/s */
  double true_airspeed;
  /** True course over ground. */
  Angle track;
  /** Brutto vertical speed, m/s. */
  double vario;
  /** Vertical speed of the air mass, m/s, positive in rising air. */
  double netto_vario;
  /** Load factor, g; 1 when no acceleration is known. */
  double g_load;
  /** Bearing the wind blows from and its speed; zero when unknown. */
  SpeedVector wind;
  bool flying;
  /** Height fraction of the working band, 0..1. */
  double working_band_fraction;

  /** The state of nothing known. */
  void Reset() noexcept {
    location = GeoPoint::Invalid();
    altitude = 0;
    altitude_agl = 0;
    time = -1;
    ground_speed = 0;
    true_airspeed = 0;
    track = Angle::Zero();
    vario = 0;
    netto_vario = 0;
    g_load = 1;
    wind = SpeedVector::Zero();
    flying = false;
    working_band_fraction = 1;
  }

  bool HasTime() const noexcept { return time >= 0; }
};
