#pragma once

#include "FlightData/FLARM/FlarmId.hpp"

#include <array>
#include <map>

struct MoreData;
struct TrafficList;

/**
 * Completes the FLARM records of the basic record on the merge thread:
 * names, absolute position and altitude, and climb rate, track, turn rate
 * and speed where the device gave none (from the same target in the last
 * fix).  Runs under the blackboard lock; the climb histories are the
 * merge thread's own.
 */
class FlarmTrafficEstimator {
  struct ClimbHistory {
    static constexpr unsigned SIZE = 40;

    struct Entry {
      double time, altitude;
    };

    std::array<Entry, SIZE> entries;
    unsigned count = 0;
    /** the slot written last */
    unsigned current = 0;

    double Newest() const noexcept {
      return entries[current].time;
    }
  };

  std::map<FlarmId, ClimbHistory> climb;

public:
  /** Histories whose newest entry is older than this are dropped, s. */
  static constexpr double CLIMB_EXPIRY = 60;

  /** The climb is measured over this much history at most, s. */
  static constexpr double CLIMB_WINDOW = 30;

  void Process(TrafficList &list, const TrafficList &last_fix_list,
               const MoreData &basic);

  /**
   * Records an altitude of @p id and returns its climb rate over the
   * last 30 s (0 with nothing older).
   */
  double ClimbRate(FlarmId id, double time, double altitude);

  /** Drops the histories not updated since @p now − 60 s. */
  void ExpireClimbHistories(double now) noexcept;

  bool HasClimbHistory(FlarmId id) const noexcept {
    return climb.contains(id);
  }
};
