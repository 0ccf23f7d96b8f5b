#include "CirclingDetector.hpp"
#include "FlightData/CirclingInfo.hpp"
#include "FlightData/FlyingState.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <algorithm>
#include <cmath>

void
CirclingDetector::Reset() noexcept
{
  turn_rate_tracker.Reset();
  mode_tracker.Reset();
  shares_tracker.Reset();
  candidate_time = -1;
  min_altitude = 0;
}

static double
Smooth(double previous, double rate) noexcept
{
  constexpr double limit = 50 * Angle::kDegreesToRadians;
  return 0.7 * previous + 0.3 * std::clamp(rate, -limit, limit);
}

void
CirclingDetector::UpdateTurnRates(CirclingInfo &c, const MoreData &basic,
                                  const FlyingState &flight) noexcept
{
  const Angle heading = basic.attitude.heading_available
    ? basic.attitude.heading
    : basic.track;

  if (!basic.time_available || !flight.flying ||
      !turn_rate_tracker.IsDefined()) {
    c.turn_rate = c.turn_rate_heading = 0;
    c.turn_rate_smoothed = c.turn_rate_heading_smoothed = 0;
    last_track = basic.track;
    last_heading = heading;
    if (basic.time_available)
      turn_rate_tracker.Update(basic.time, 0, 0);
    return;
  }

  const double dt = turn_rate_tracker.Update(basic.time, 1. / 3, 10);
  if (dt < 0) {
    c.turn_rate = c.turn_rate_heading = 0;
    c.turn_rate_smoothed = c.turn_rate_heading_smoothed = 0;
  } else if (dt == 0) {
    return;
  } else {
    c.turn_rate = (basic.track - last_track).AsDelta().Radians() / dt;
    c.turn_rate_heading = (heading - last_heading).AsDelta().Radians() / dt;
    c.turn_rate_smoothed = Smooth(c.turn_rate_smoothed, c.turn_rate);
    c.turn_rate_heading_smoothed =
      Smooth(c.turn_rate_heading_smoothed, c.turn_rate_heading);
  }

  last_track = basic.track;
  last_heading = heading;
}

void
CirclingDetector::NoteCandidate(const MoreData &basic) noexcept
{
  candidate_time = basic.time;
  candidate_location = basic.location;
  candidate_altitude = basic.nav_altitude;
  candidate_energy_height = basic.energy_height;
}

void
CirclingDetector::UpdateMode(CirclingInfo &c, const MoreData &basic,
                             const FlyingState &flight,
                             const CirclingSettings &settings) noexcept
{
  /* on the ground nothing circles: a flight that ended in a turn (or a
     replay played to its end in steps) leaves the map in cruise */
  if (!flight.flying && c.turn_mode != CirclingMode::CRUISE) {
    c.circling = false;
    c.turning = false;
    c.turn_mode = CirclingMode::CRUISE;
  }

  if (!basic.time_available || !flight.flying)
    return;

  if (!(mode_tracker.Update(basic.time, 0, 0) > 0))
    return;

  c.turning = std::fabs(c.turn_rate_smoothed) >= MIN_TURN_RATE;

  bool forcecircling = false, forcecruise = false;
  if (settings.speed_command_switch == SpeedCommandSwitch::EXTERNAL_TRIGGER &&
      !basic.gps.replay) {
    switch (basic.switch_state.flight_mode) {
    case SwitchState::FlightMode::CIRCLING:
      forcecircling = true;
      break;
    case SwitchState::FlightMode::CRUISE:
      forcecruise = true;
      break;
    case SwitchState::FlightMode::UNKNOWN:
      break;
    }
  }

  switch (c.turn_mode) {
  case CirclingMode::CRUISE:
    if (forcecruise || (!c.turning && !forcecircling))
      break;
    NoteCandidate(basic);
    c.turn_mode = CirclingMode::POSSIBLE_CLIMB;
    if (!forcecircling)
      break;
    [[fallthrough]];

  case CirclingMode::POSSIBLE_CLIMB:
    if (forcecruise || (!c.turning && !forcecircling)) {
      c.turn_mode = CirclingMode::CRUISE;
      break;
    }
    if (basic.time - candidate_time >
        settings.cruise_to_circling_mode_switch_threshold || forcecircling) {
      c.circling = true;
      c.turn_mode = CirclingMode::CLIMB;
      c.climb_start_location = candidate_location;
      c.climb_start_altitude = candidate_altitude;
      c.climb_start_altitude_te = candidate_altitude + candidate_energy_height;
      c.climb_start_time = candidate_time;
    }
    break;

  case CirclingMode::CLIMB:
    if (c.turning && !forcecruise)
      break;
    NoteCandidate(basic);
    c.turn_mode = CirclingMode::POSSIBLE_CRUISE;
    if (!forcecruise)
      break;
    [[fallthrough]];

  case CirclingMode::POSSIBLE_CRUISE:
    if (forcecircling || (c.turning && !forcecruise)) {
      c.turn_mode = CirclingMode::CLIMB;
      break;
    }
    if (basic.time - candidate_time >
        settings.circling_to_cruise_mode_switch_threshold || forcecruise) {
      c.circling = false;
      c.turn_mode = CirclingMode::CRUISE;
      c.cruise_start_location = candidate_location;
      c.cruise_start_altitude = candidate_altitude;
      c.cruise_start_altitude_te = candidate_altitude + candidate_energy_height;
      c.cruise_start_time = candidate_time;
    }
    break;
  }
}

void
CirclingDetector::UpdateClimbShares(const MoreData &basic,
                                    const FlyingState &flight,
                                    CirclingInfo &c) noexcept
{
  if (!basic.time_available || !flight.flying)
    return;

  const double dt = shares_tracker.Update(basic.time, 0, 0);
  if (!(dt > 0))
    return;

  const bool have_vario = bool(basic.brutto_vario_available);
  const double b = basic.brutto_vario;
  if (c.circling && c.turning) {
    c.time_circling += dt;
    if (have_vario) {
      c.total_height_gain += b * dt;
      if (b >= 0)
        c.time_climb_circling += dt;
    }
  } else {
    c.time_cruise += dt;
    if (have_vario && b >= 0)
      c.time_climb_noncircling += dt;
  }

  const double total = c.time_circling + c.time_cruise;
  if (total > 0) {
    c.circling_percentage = 100 * c.time_circling / total;
    c.circling_climb_percentage = 100 * c.time_climb_circling / total;
    c.noncircling_climb_percentage = 100 * c.time_climb_noncircling / total;
  } else {
    c.circling_percentage = c.circling_climb_percentage =
      c.noncircling_climb_percentage = -1;
  }
}

void
CirclingDetector::UpdateHeightGain(const MoreData &basic,
                                   const FlyingState &flight,
                                   CirclingInfo &c) noexcept
{
  if (!basic.HasAltitude() || !flight.flying)
    return;

  if (min_altitude > 0)
    c.max_height_gain = std::max(c.max_height_gain,
                                 basic.nav_altitude - min_altitude);
  min_altitude = min_altitude > 0
    ? std::min(min_altitude, basic.nav_altitude)
    : basic.nav_altitude;
}
