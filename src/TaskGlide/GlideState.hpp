#pragma once

#include "Foundation/Geo/GeoVector.hpp"
#include "TaskGlide/SpeedVector.hpp"

/** One glide problem: a leg, the height above the altitude to arrive with, and the wind. */
struct GlideState {
  /** Distance (m) and bearing of the leg. */
  GeoVector vector;
  /** Altitude the glider must still have at the end of the leg, m. */
  double min_arrival_altitude;
  /** Bearing it blows from and speed; zero when the speed is not positive. */
  SpeedVector wind;
  /** Aircraft altitude minus min_arrival_altitude, m. */
  double altitude_difference;
  /** Where the wind blows to, minus the leg bearing (not normalised); 0 without wind. */
  Angle effective_wind_angle;
  /** m/s, positive against the glider; 0 without wind. */
  double head_wind;
  double wind_speed_squared;

  /** Uninitialised. */
  GlideState() noexcept = default;

  GlideState(const GeoVector &vector, double min_arrival_altitude, double aircraft_altitude,
             const SpeedVector &wind) noexcept;

  void CalcSpeedups(const SpeedVector &wind) noexcept;

  /** Ground speed along the leg at airspeed v; -1 when the wind cannot be overcome. */
  [[gnu::pure]] double CalcAverageSpeed(double v) const noexcept;

  /** Distance still to cover after drifting downwind for t seconds. */
  [[gnu::pure]] double DriftedDistance(double t) const noexcept;
};
