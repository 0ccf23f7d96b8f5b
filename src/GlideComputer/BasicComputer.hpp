#pragma once

#include "TimeStepTracker.hpp"
#include "FlightData/MoreData.hpp"

#include <chrono>
#include <functional>

struct DerivedInfo;
struct ComputerSettings;
struct CirclingInfo;

/**
 * Pressures and altitudes of @p basic from whatever the sources gave,
 * with the QNH of @p settings when it is valid and 100 < QNH < 1200 hPa,
 * and the navigation altitude.
 */
void
FillPressures(MoreData &basic, const ComputerSettings &settings) noexcept;

/**
 * The vario filter of the merge thread: a first-order low pass over the
 * brutto vario on the steady clock.
 */
class VarioFilter {
  double tau = 0;
  bool restarted = true;
  double value = 0;
  std::chrono::steady_clock::time_point last_update, last_output;

public:
  bool new_output = false;

  void Reset() noexcept {
    tau = 0;
    restarted = true;
    value = 0;
    new_output = false;
  }

  bool IsActive() const noexcept {
    return tau > 0;
  }

  double GetTimeConstant() const noexcept {
    return tau;
  }

  void Update(MoreData &basic, double sink_rate,
              std::chrono::steady_clock::time_point now) noexcept;
};

/**
 * The basic computation of the merge thread: completes the merged record
 * with what one sample and the previous ones give.  The state lives as
 * long as the merge thread.
 */
class BasicComputer {
public:
  using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

  /** A sailplane's limit load: an estimate from the turn rate stays in 1..5. */
  static constexpr double MAX_ESTIMATED_LOAD_FACTOR = 5;

private:
  GeoPoint last_location;
  Validity last_location_available;
  TimeStepTracker ground_speed_tracker;

  SteadyClock clock;

public:
  VarioFilter vario_filter;

  explicit BasicComputer(SteadyClock _clock = {}) noexcept;

  void SetClock(SteadyClock _clock) noexcept {
    clock = std::move(_clock);
  }

  void Reset() noexcept;

  /**
   * @param last_any the record of the previous merge
   * @param last_fix the last record that carried a new fix
   */
  void FillBasic(MoreData &basic, const MoreData &last_any,
                 const MoreData &last_fix, const DerivedInfo &calculated,
                 const CirclingInfo &circling, double sink_rate,
                 const ComputerSettings &settings) noexcept;

private:
  void ComputeTrack(MoreData &basic, const MoreData &last_fix) noexcept;
  void ComputeGroundSpeed(MoreData &basic) noexcept;
  static void ComputeAirspeed(MoreData &basic, const DerivedInfo &calculated) noexcept;
  static void ComputeHeading(MoreData &basic, const DerivedInfo &calculated) noexcept;
  static void ComputeEnergyHeight(MoreData &basic) noexcept;
  static void ComputeGPSVario(MoreData &basic, const MoreData &last_any,
                              const MoreData &last_fix) noexcept;
  static void ComputeAttitude(MoreData &basic, const DerivedInfo &calculated,
                              const CirclingInfo &circling) noexcept;
};
