#pragma once

#include <chrono>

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

  /** the InfoBox set's name for the status line; empty when none */
  char panel_text[32] = "";

  /** the FLARM status icon beside the flight mode (no radar gauge) */
  bool flarm_status = false;

  /** the pages and when the current one was last switched to */
  unsigned page_count = 0, page_index = 0;
  std::chrono::steady_clock::time_point page_switched{};

  bool IsCircling() const noexcept { return display_mode == 1; }
};
