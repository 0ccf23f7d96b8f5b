#pragma once

#include "CirclingWind.hpp"
#include "WindKalmanFilter.hpp"
#include "WindHistory.hpp"
#include "GlideComputer/LockedReference.hpp"

#include <mutex>

struct MoreData;
struct DerivedInfo;
struct ComputerSettings;
class GlidePolar;

/**
 * The two wind estimators, the history of their results, and the choice
 * among estimated, external and manual wind.  The history is read by
 * the UI under #mutex.
 */
class WindTracker {
  CirclingWind circling_wind;
  WindKalmanFilter kalman;

  mutable std::mutex mutex;
  WindHistory history;

  bool zig_zag_active = false;

public:
  void Reset() noexcept;

  void Estimate(const ComputerSettings &settings, const GlidePolar &polar,
                const MoreData &basic, DerivedInfo &calculated) noexcept;

  void Select(const ComputerSettings &settings, const MoreData &basic,
              DerivedInfo &calculated) const noexcept;

  static void HeadWind(const MoreData &basic, DerivedInfo &calculated) noexcept;

  LockedReference<const WindHistory> GetHistory() const noexcept {
    return {mutex, history};
  }
};
