#pragma once

#include "TaskGlide/SpeedVector.hpp"

#include <optional>
#include <vector>

struct MoreData;
struct DerivedInfo;

/** One wind estimate with when and where it was made. */
struct WindMeasurement {
  /* components towards east and north of where the wind comes from */
  double east, north;
  /** fix time, seconds */
  double time;
  /** metres */
  double altitude;
  /** 1..5 */
  unsigned quality;

  SpeedVector GetVector() const noexcept;
};

/**
 * The wind estimates of the flight, weighted by age, altitude and
 * quality; at most 200, the least useful one replaced.
 */
class WindHistory {
  std::vector<WindMeasurement> list;
  bool updated = true;
  double last_altitude = 0;
  /** clock of the last measurement */
  double last_measurement_clock = 0;

public:
  static constexpr unsigned MAX = 200;

  void Reset() noexcept {
    list.clear();
    updated = true;
    last_altitude = 0;
    last_measurement_clock = 0;
  }

  const std::vector<WindMeasurement> &GetList() const noexcept {
    return list;
  }

  void AddMeasurement(const MoreData &basic, SpeedVector wind,
                      unsigned quality) noexcept;

  /** The estimated wind of @p calculated from the history at the
      current time and altitude. */
  void RefreshEstimate(const MoreData &basic, DerivedInfo &calculated) noexcept;

  void Insert(const WindMeasurement &m) noexcept;

  /** The weighted wind at @p time and @p altitude; none without a
      measurement near enough. */
  [[gnu::pure]] std::optional<SpeedVector> WindAt(double time,
                                                  double altitude) const noexcept;
};
