#pragma once

#include <cstdint>

/** Settings of the route planner and the reach fan. */
struct RoutePlannerConfig {
  enum class Mode : uint8_t {
    None = 0,
    Terrain = 1,
    Airspace = 2,
    Both = 3,
  };

  enum class ReachMode : uint8_t {
    /** The reach holds only the aircraft's position. */
    Off = 0,
    Straight = 1,
    /** Straight reach plus sub-fans around terrain. */
    Turning = 2,
  };

  enum class PolarMode : uint8_t {
    Task = 0,
    Safety = 1,
  };

  Mode mode;
  bool allow_climb;
  bool use_ceiling;
  /** Clearance kept above terrain, metres. */
  double safety_height_terrain;
  ReachMode reach_calc_mode;
  PolarMode reach_polar_mode;

  void SetDefaults() noexcept {
    mode = Mode::None;
    allow_climb = true;
    use_ceiling = false;
    safety_height_terrain = 150;
    reach_calc_mode = ReachMode::Straight;
    reach_polar_mode = PolarMode::Safety;
  }
};
