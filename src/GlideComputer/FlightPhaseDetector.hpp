#pragma once

#include "TimeStepTracker.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

struct MoreData;
struct DerivedInfo;
struct FlyingState;

/**
 * Decides from successive fixes whether the aircraft flies, and records
 * take-off, release from tow, engine use, the farthest point from the
 * release and the landing.
 */
class FlightPhaseDetector {
  TimeStepTracker time_step;

  /** seconds, 0..60 */
  double stationary_clock;
  /** seconds, 0..30 */
  double moving_clock;

  double moving_since_time;
  GeoPoint moving_since_location;
  double moving_since_altitude;

  double stationary_since_time;
  GeoPoint stationary_since_location;

  /** seconds, 0..20 */
  double climb_count;
  double last_slow_altitude;

  /** the altitude while on the ground; -1 = none */
  double ground_altitude;

  double release_candidate_time;
  GeoPoint release_candidate_location;
  double release_candidate_altitude;

  double power_on_candidate_time;
  GeoPoint power_on_candidate_location;
  double power_off_candidate_time;
  GeoPoint power_off_candidate_location;

public:
  FlightPhaseDetector() noexcept {
    Reset();
  }

  void Reset() noexcept;

  void Compute(double takeoff_speed, const MoreData &basic,
               const DerivedInfo &calculated, FlyingState &flight) noexcept;

  /** At the end of a recorded flight: closes a flight that ended on the
      ground with a landing. */
  void Finish(FlyingState &flight, double time) noexcept;

private:
  void CountMoving(FlyingState &flight, double time, double dt,
                   const GeoPoint &location, double altitude) noexcept;
  void CountStationary(FlyingState &flight, double time, double dt,
                       const GeoPoint &location) noexcept;
  void Check(FlyingState &flight, double time) noexcept;
  void DetectRelease(FlyingState &flight, double time,
                     const GeoPoint &location, double altitude) noexcept;
};

/**
 * The take-off altitude of @p flight in the terms of @p basic's
 * navigation altitude.  The detector reads the first of pressure,
 * barometric and GPS altitude, which may be a pressure altitude far from
 * the QNH or GPS altitude that the navigation altitude and field
 * elevations are; the difference of the two on this fix carries the one
 * into the other.  Unchanged when either is not known.
 */
[[gnu::pure]] double
TakeoffNavAltitude(const MoreData &basic, const FlyingState &flight) noexcept;
