#pragma once

#include "Histogram.hpp"
#include "LeastSquares.hpp"

#include <mutex>

/**
 * Samples of the flight for the analysis pages, the working band and
 * the vario scale.  Written by the calculation thread and read by the
 * UI: every method takes #mutex; a reader of the fits holds it itself.
 * Times are hours, altitudes metres, rates m/s.
 */
class FlightStatistics {
public:
  mutable std::mutex mutex;

  LeastSquares thermal_average;
  LeastSquares altitude;
  LeastSquares altitude_base;
  LeastSquares altitude_ceiling;
  LeastSquares task_speed;
  LeastSquares altitude_terrain;
  Histogram vario_circling_histogram;
  Histogram vario_cruise_histogram;

  static constexpr double VARIO_RANGE = 7.5;

  FlightStatistics() noexcept {
    Reset();
  }

  void Reset() noexcept;
  void ClearHistograms() noexcept;

  /** At fix time @p t (s), with the final-glide flag of the task. */
  void AddAltitude(double t, double h, bool final_glide) noexcept;
  void AddAltitudeTerrain(double t, double h) noexcept;
  /** @p t: flight time (s) */
  void AddTaskSpeed(double t, double speed) noexcept;
  /** @p start: since take-off (s); @p duration (s) */
  void AddThermalAverage(double start, double lift, double duration) noexcept;
  void AddClimbCeiling(double t, double h) noexcept;
  /** Only once the ceiling has two points. */
  void AddClimbBase(double t, double h) noexcept;
  void AddClimbRate(double vario, bool circling) noexcept;

  /** The floor estimate of the working band, metres; 0 without base
      samples. */
  double GetMinWorkingHeight() const noexcept;

  /** The ceiling estimate of the working band, metres; 0 without
      ceiling samples. */
  double GetMaxWorkingHeight() const noexcept;

  /** The larger of the two 90 % quantiles of the climb rates. */
  double GetVarioScalePositive() const noexcept;

  /** The smaller of the two 10 % quantiles of the climb rates. */
  double GetVarioScaleNegative() const noexcept;

private:
  static double Hours(double seconds) noexcept {
    return seconds > 0 ? seconds / 3600 : 0;
  }
};
