#pragma once

#include "FlightData/Validity.hpp"
#include "TaskGlide/SpeedVector.hpp"

struct MoreData;
struct DerivedInfo;

/**
 * The zig-zag wind: a small Kalman filter that moves a wind vector (and
 * an airspeed scale factor) until the measured true airspeed matches the
 * ground velocity minus the wind.  Needs a measured airspeed.
 */
class WindKalmanFilter {
public:
  struct Result {
    unsigned quality;
    SpeedVector wind;
  };

private:
  /* wind components east and north, m/s: where the air moves to */
  float w_east = 0, w_north = 0;
  float k = 1, p = 0.04f;

  bool reset_pending = true;
  unsigned samples = 0;
  Validity last_ground_speed_available = Validity::Invalid();
  Validity last_airspeed_available = Validity::Invalid();
  /** fix time; -1 = none */
  double blackout_end = -1;

public:
  void Reset() noexcept;

  Result Update(const MoreData &basic, const DerivedInfo &calculated) noexcept;

  /** One filter step with a ground velocity and a true airspeed. */
  void Step(float ground_east, float ground_north, float tas) noexcept;

  unsigned GetSamples() const noexcept {
    return samples;
  }

  /** The wind as a bearing it comes from and a speed. */
  SpeedVector GetWind() const noexcept;
};
