#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

/**
 * The circling state that the basic computation and the vertical step
 * read.  The circling computer fills it; until it runs, the aircraft
 * counts as cruising with no turn.
 */
struct CirclingInfo {
  bool circling;

  /** circling started or ended in the last step */
  bool circling_changed;

  /** rad/s, unsmoothed, from the heading */
  double turn_rate_heading;

  /** where the current cruise started; time -1 = none */
  GeoPoint cruise_start_location;
  double cruise_start_altitude;
  double cruise_start_time;

  void Reset() noexcept {
    circling = false;
    circling_changed = false;
    turn_rate_heading = 0;
    cruise_start_location = GeoPoint::Invalid();
    cruise_start_altitude = 0;
    cruise_start_time = -1;
  }
};
