#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <cstdint>

/** The four states of the turn machine. */
enum class CirclingMode : std::uint8_t {
  CRUISE = 0,
  POSSIBLE_CLIMB = 1,
  CLIMB = 2,
  POSSIBLE_CRUISE = 3,
};

/**
 * The circling state: turn rates, the climb/cruise decision, where the
 * current climb and cruise started, the time shares spent circling and
 * climbing, and the maximum height gain.
 */
struct CirclingInfo {
  bool circling;

  /** circling started or ended in the last step */
  bool circling_changed;

  /** rad/s, unsmoothed, from the track */
  double turn_rate;

  /** rad/s, unsmoothed, from the heading */
  double turn_rate_heading;

  /** rad/s, smoothed and limited to ±50°/s */
  double turn_rate_smoothed, turn_rate_heading_smoothed;

  /** |smoothed turn rate| at or above the threshold */
  bool turning;

  CirclingMode turn_mode;

  /** where the current climb started; time -1 = none */
  GeoPoint climb_start_location;
  double climb_start_altitude;
  double climb_start_altitude_te;
  double climb_start_time;

  /** where the current cruise started; time -1 = none */
  GeoPoint cruise_start_location;
  double cruise_start_altitude;
  double cruise_start_altitude_te;
  double cruise_start_time;

  /** seconds */
  double time_cruise, time_circling;
  double time_climb_noncircling, time_climb_circling;

  /** the brutto vario summed over the time circling, metres */
  double total_height_gain;

  /** percent; -1 until some time was counted */
  double circling_percentage;
  double noncircling_climb_percentage;
  double circling_climb_percentage;

  /** metres above the lowest altitude so far */
  double max_height_gain;

  void Reset() noexcept {
    circling = false;
    circling_changed = false;
    turn_rate = turn_rate_heading = 0;
    turn_rate_smoothed = turn_rate_heading_smoothed = 0;
    turning = false;
    turn_mode = CirclingMode::CRUISE;
    climb_start_location = GeoPoint::Invalid();
    climb_start_altitude = climb_start_altitude_te = 0;
    climb_start_time = -1;
    cruise_start_location = GeoPoint::Invalid();
    cruise_start_altitude = 0;
    cruise_start_altitude_te = 0;
    cruise_start_time = -1;
    ResetClimbShares();
    max_height_gain = 0;
  }

  void ResetClimbShares() noexcept {
    time_cruise = time_circling = 0;
    time_climb_noncircling = time_climb_circling = 0;
    total_height_gain = 0;
    circling_percentage = noncircling_climb_percentage =
      circling_climb_percentage = -1;
  }

  bool TurningLeft() const noexcept {
    return turn_rate_smoothed < 0;
  }
};
