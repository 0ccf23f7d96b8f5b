#pragma once

#include <cstdint>

/** The page's base-map choice. */
enum class BaseMapChoice : uint8_t {
  TERRAIN_AND_TOPOGRAPHY = 0,
  TOPOGRAPHY = 1,
  EMPTY = 2,
  TILES = 3,
};

/** What the map reads of the shell's UI state; the shell fills it. */
struct MapUIState {
  /** 0 none, 1 circling, 2 cruise, 3 final glide */
  uint8_t display_mode = 0;

  BaseMapChoice base_map = BaseMapChoice::TERRAIN_AND_TOPOGRAPHY;

  /** the RASP field (-1 = none) and forecast time (minutes of the day) */
  int rasp_field = -1;
  unsigned rasp_time = 0;

  /** the speed of a running replay; 0 when none runs */
  double replay_time_scale = 0;

  bool IsCircling() const noexcept { return display_mode == 1; }
};
