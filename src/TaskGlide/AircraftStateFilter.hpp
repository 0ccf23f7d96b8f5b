#pragma once

#include "Foundation/Math/DiffFilter.hpp"
#include "Foundation/Math/LowPassFilter.hpp"
#include "TaskGlide/AircraftState.hpp"

/**
 * Smooths the aircraft's recent motion into east, north and vertical speeds and predicts where
 * the aircraft will be a given time ahead.
 *
 * The speeds are in m/s whatever the spacing of the updates: each differentiated sample is
 * divided by the time since the previous update.
 */
class AircraftStateFilter {
  DiffFilter x_diff_filter, y_diff_filter, altitude_diff_filter;
  LowPassFilter x_low_pass, y_low_pass, altitude_low_pass;

  AircraftState last_state;

  /** Position east and north of the position at the last reset, m. */
  double x, y;

  /** m/s */
  double x_speed, y_speed, altitude_speed;

public:
  /** @param cutoff_wavelength smoothing period in updates */
  explicit AircraftStateFilter(double cutoff_wavelength) noexcept;

  /** Designs the low-pass filters again; false when the cutoff is unusable (filters unchanged). */
  bool Design(double cutoff_wavelength) noexcept;

  void Reset(const AircraftState &state) noexcept;

  void Update(const AircraftState &state) noexcept;

  /** Ground speed, m/s. */
  double GetSpeed() const noexcept;

  /** Track over ground. */
  Angle GetBearing() const noexcept;

  double GetClimbRate() const noexcept { return altitude_speed; }

  /** x, y: metres east and north of the position at the last reset. */
  double GetX() const noexcept { return x; }
  double GetY() const noexcept { return y; }

  const AircraftState &GetLastState() const noexcept { return last_state; }

  /** The last state moved on for t seconds with the filtered speeds. */
  [[gnu::pure]] AircraftState GetPredictedState(double t) const noexcept;
};
