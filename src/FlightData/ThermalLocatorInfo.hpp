#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <array>

/** An estimated ground point from which a recent thermal rose. */
struct ThermalSource {
  GeoPoint location;
  /** metres */
  double ground_height;
  /** m/s */
  double lift_rate;
  /** fix time; -1 = empty slot */
  double time;
};

/** The thermal centre estimate and the thermal sources. */
struct ThermalLocatorInfo {
  static constexpr unsigned MAX_SOURCES = 20;

  bool estimate_valid;
  GeoPoint estimate_location;

  std::array<ThermalSource, MAX_SOURCES> sources;
  unsigned source_count;

  void Clear() noexcept {
    estimate_valid = false;
    estimate_location = GeoPoint::Invalid();
    source_count = 0;
    for (auto &s : sources)
      s = {GeoPoint::Invalid(), 0, 0, -1};
  }

  /** Appended while there is room, else replaces the oldest. */
  void AddSource(const ThermalSource &s) noexcept {
    if (source_count < MAX_SOURCES) {
      sources[source_count++] = s;
      return;
    }
    unsigned oldest = 0;
    for (unsigned i = 1; i < MAX_SOURCES; ++i)
      if (sources[i].time < sources[oldest].time)
        oldest = i;
    sources[oldest] = s;
  }
};
