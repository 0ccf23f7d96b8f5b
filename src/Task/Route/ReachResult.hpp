#pragma once

#include <cstdint>

/** How high the glider arrives at one point: straight and around terrain. */
struct ReachResult {
  enum class Validity : uint8_t {
    /** not computed (a fan of the origin alone) */
    Unreached = 0,
    /** reachable around terrain; terrain holds the arrival altitude */
    Valid = 1,
    /** not reachable around terrain */
    Invalid = 2,
  };

  /** arrival altitude of a straight glide from the aircraft, m */
  int32_t direct = 0;
  /** best arrival altitude around terrain, m */
  int32_t terrain = 0;
  Validity terrain_valid = Validity::Unreached;
  bool valid = false;

  static constexpr ReachResult Invalid() noexcept { return {}; }

  bool IsValid() const noexcept { return valid; }
};
