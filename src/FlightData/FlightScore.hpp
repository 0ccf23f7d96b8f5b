#pragma once

#include "ContestStatistics.hpp"

#include <cstdint>

/** The shape of a DMSt result. */
enum class DmstShape : std::uint8_t {
  NONE, QUADRILATERAL, TRIANGLE, OUT_AND_RETURN,
};

/**
 * The log book's score of the current flight: the free distance and the
 * DMSt result over the parts between engine runs.
 */
struct FlightScore {
  ContestResult free;
  ContestResult dmst;
  DmstShape dmst_shape;
  /** Fix-clock seconds of the start of the first part; -1 when none. */
  double release_time;
  /** Scored parts: the closed ones plus the open one. */
  std::uint8_t parts;
  /** The scoring was finished after the landing. */
  bool final;

  void Reset() noexcept {
    free.Reset();
    dmst.Reset();
    dmst_shape = DmstShape::NONE;
    release_time = -1;
    parts = 0;
    final = false;
  }
};
