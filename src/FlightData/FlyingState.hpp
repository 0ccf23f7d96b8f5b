#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

/**
 * Take-off, flight and landing as the glide computer's flight-phase
 * detector sees them.  Times are fix times (seconds), -1 when none; an
 * unknown location is GeoPoint::Invalid().
 */
struct FlyingState {
  bool flying;
  bool on_ground;
  /** The engine runs. */
  bool powered;

  /** Seconds */
  double flight_time;

  double takeoff_time;
  GeoPoint takeoff_location;
  /** Metres; kept across Reset(). */
  double takeoff_altitude;

  double release_time;
  double power_on_time;
  double power_off_time;

  GeoPoint release_location;
  GeoPoint power_on_location;
  GeoPoint power_off_location;
  GeoPoint far_location;

  /** Farthest distance from the release, metres; -1 when none. */
  double far_distance;

  double landing_time;
  GeoPoint landing_location;

  /** Not flying, nothing known; the take-off altitude stays. */
  void Reset() noexcept;
};
