#pragma once

#include "GlideComputer/TimeStepTracker.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

struct CirclingInfo;
struct CirclingSettings;
struct FlyingState;
struct MoreData;

/**
 * Decides between circling and cruise from the smoothed turn rate (with
 * the two delays of the settings), and keeps the turn rates, the climb
 * shares and the maximum height gain.
 */
class CirclingDetector {
  TimeStepTracker turn_rate_tracker, mode_tracker, shares_tracker;

  Angle last_track = Angle::Zero(), last_heading = Angle::Zero();

  /* the candidate start of a mode change */
  double candidate_time = -1;
  GeoPoint candidate_location = GeoPoint::Invalid();
  double candidate_altitude = 0, candidate_energy_height = 0;

  /** 0 = none */
  double min_altitude = 0;

public:
  /** Turning means at least this smoothed turn rate, rad/s (4°/s). */
  static constexpr double MIN_TURN_RATE = 0.0698;

  void Reset() noexcept;

  /** Forgets the lowest altitude (task start). */
  void ResetHeightGain() noexcept {
    min_altitude = 0;
  }

  void UpdateTurnRates(CirclingInfo &circling, const MoreData &basic,
                       const FlyingState &flight) noexcept;

  void UpdateMode(CirclingInfo &circling, const MoreData &basic,
                  const FlyingState &flight,
                  const CirclingSettings &settings) noexcept;

  void UpdateClimbShares(const MoreData &basic, const FlyingState &flight,
                         CirclingInfo &circling) noexcept;

  void UpdateHeightGain(const MoreData &basic, const FlyingState &flight,
                        CirclingInfo &circling) noexcept;

private:
  void NoteCandidate(const MoreData &basic) noexcept;
};
