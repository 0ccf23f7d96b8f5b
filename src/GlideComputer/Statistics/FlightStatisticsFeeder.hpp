#pragma once

#include "FlightStatistics.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

struct MoreData;
struct DerivedInfo;

/** Takes the samples of the flight statistics from the records. */
class FlightStatisticsFeeder {
  FlightStatistics statistics;

  GeoPoint last_location = GeoPoint::Invalid();
  /** the fix time of #last_location, -1 when not known */
  double last_location_time = -1;
  double last_sample_time = -1;
  double last_climb_start_time = -1, last_cruise_start_time = -1;
  double last_thermal_end_time = -1;

public:
  FlightStatistics &GetStatistics() noexcept {
    return statistics;
  }

  const FlightStatistics &GetStatistics() const noexcept {
    return statistics;
  }

  void Reset(bool full) noexcept;

  void OnTaskStart() noexcept {
    statistics.ClearHistograms();
  }

  /** The statistics step of the idle work. */
  void SampleIdle(const MoreData &basic, const DerivedInfo &calculated) noexcept;

  /** The last thermal, once it has ended. */
  void RecordThermal(const MoreData &basic, const DerivedInfo &calculated) noexcept;
};
