#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <array>

/** A line of lift (lee wave). */
struct WaveInfo {
  GeoPoint location;
  GeoPoint a, b;
  /** line bearing + 90° */
  Angle normal;
  /** fix time of the last update; -1 = none */
  double time;

  bool IsDefined() const noexcept {
    return location.IsValid();
  }

  double GetLength() const noexcept {
    return a.Distance(b);
  }
};

/** The wave lines for the map: the one being built first. */
struct WaveResult {
  static constexpr unsigned MAX = 32;

  unsigned count;
  std::array<WaveInfo, MAX> waves;

  void Clear() noexcept {
    count = 0;
  }
};

/** The convection forecast's results, metres. */
struct ConvectionInfo {
  /** 0 after a reset, -1 while not estimated since a new forecast
      temperature */
  double thermal_height;
  double cloud_base;

  void Clear() noexcept {
    thermal_height = cloud_base = 0;
  }
};
