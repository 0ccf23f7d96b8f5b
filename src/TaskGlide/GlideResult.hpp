#pragma once

#include "Foundation/Geo/GeoVector.hpp"

#include <cstdint>

struct GlideState;

/** The solution of one glide problem, or of several legs added up. */
struct GlideResult {
  /** Ordered by severity: combining results keeps the largest. */
  enum class Validity : uint8_t {
    Valid = 0,
    WindTooStrong = 1,
    MacCreadyTooLow = 2,
    NotSolved = 3,
  };

  /** m/s, from the state. */
  double head_wind;
  /** Cruise airspeed of the solution, m/s. */
  double v_opt;
  /** Arrival requirement of the MacCready part, m. */
  double min_arrival_altitude;
  /** Shortened to the reachable part in a partial glide; distance 0 when the wind is too strong. */
  GeoVector vector;
  /** Arrival requirement of the pure-glide part, m. */
  double pure_glide_min_arrival_altitude;
  /** Height needed to cover the distance in a pure glide, m. */
  double pure_glide_height;
  /** Altitude left after that pure glide, m. */
  double pure_glide_altitude_difference;
  /** Heading to steer. */
  Angle cruise_track_bearing;
  /** Height to be gained in thermals, m. */
  double height_climb;
  /** Height lost gliding, m. */
  double height_glide;
  /** Flying time including climbs, s. */
  double time_elapsed;
  /** Time it would cost to regain the height glided, s. */
  double time_virtual;
  /** Altitude left over at the end, m (negative: missing). */
  double altitude_difference;
  /** The wind as it acts on the whole leg, m/s. */
  double effective_wind_speed;
  Angle effective_wind_angle;
  Validity validity;

  /** Uninitialised. */
  GlideResult() noexcept = default;

  /** The start of every solution with the airspeed v it will use; not solved yet. */
  GlideResult(const GlideState &state, double v) noexcept;

  /** All numbers 0, not solved. */
  void Reset() noexcept;

  bool IsOk() const noexcept { return validity == Validity::Valid; }
  bool IsDefined() const noexcept { return validity != Validity::NotSolved; }

  /** Valid, nothing missing at the end and no climb needed. */
  bool IsFinalGlide() const noexcept {
    return IsOk() && altitude_difference >= 0 && height_climb <= 0;
  }

  /** Appends the next leg's solution, keeping the worst validity. */
  void Add(const GlideResult &other) noexcept;

  void CalcCruiseBearing() noexcept;
};
