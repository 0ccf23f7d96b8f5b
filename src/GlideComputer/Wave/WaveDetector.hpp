#pragma once

#include "GlideComputer/Statistics/LeastSquares.hpp"
#include "GlideComputer/TimeStepTracker.hpp"
#include "FlightData/Validity.hpp"
#include "FlightData/WaveInfo.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

#include <list>

struct MoreData;
struct FlyingState;

/**
 * Finds lines of lift: fits a line through the positions in lift,
 * weighted by the lift, and keeps it (merged with parallel ones along
 * the same ridge) when the glider sinks again.
 */
class WaveDetector {
  bool enabled = false;
  TimeStepTracker tracker;
  Validity last_location_available = Validity::Invalid();
  Validity last_vertical_available = Validity::Invalid();
  double sink_timer = 0;
  FlatProjection projection;
  LeastSquares fit;
  std::list<WaveInfo> waves;

public:
  /** Samples a run needs to be kept. */
  static constexpr unsigned MIN_SAMPLES = 31;

  void Reset() noexcept;

  void Compute(const MoreData &basic, const FlyingState &flight,
               WaveResult &output, bool enabled) noexcept;

  const std::list<WaveInfo> &GetWaves() const noexcept {
    return waves;
  }

  /** Merges @p w into the stored lines or stores it. */
  void Merge(const WaveInfo &w) noexcept;

private:
  WaveInfo GetWave(double time) const noexcept;
  void Output(const MoreData &basic, WaveResult &output) const noexcept;
};
