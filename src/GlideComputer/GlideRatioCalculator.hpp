#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <array>
#include <cstdint>

/** The glide ratio that means "none" (level, climbing or unknown). */
constexpr double INVALID_GLIDE_RATIO = 999;

/**
 * Smooths a glide ratio: @p distance over @p height_lost, weighted by
 * @p k against the previous value.  999 means none; a previous value of 0
 * counts as none too (it has no inverse).
 */
[[gnu::const]] double
GlideRatio(double previous, double distance, double height_lost,
           double k) noexcept;

/**
 * The average glide ratio over the last fixes of straight flight: a ring
 * of (distance, altitude) entries.
 */
class GlideRatioCalculator {
  struct Record {
    unsigned distance;
    int altitude;
  };

  std::array<Record, 180> records;
  unsigned total_distance = 0;
  unsigned position = 0;
  unsigned size = 0;
  bool full = false;
  bool initialised = false;

public:
  /** Ring size for the averaging-period setting 0..5 (3 otherwise). */
  [[gnu::const]] static unsigned SizeForSetting(int setting) noexcept;

  bool IsInitialised() const noexcept {
    return initialised;
  }

  void Initialize(unsigned size) noexcept;

  void Reset() noexcept {
    initialised = false;
    total_distance = position = size = 0;
    full = false;
  }

  void Add(unsigned distance, int altitude) noexcept;

  /** 999 above 200 or without height difference; 0 under two entries. */
  [[gnu::pure]] double Calculate() const noexcept;
};
