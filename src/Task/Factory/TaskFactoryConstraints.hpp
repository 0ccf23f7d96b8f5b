#pragma once

#include <cstdint>

/** The fixed rules of one task type. */
struct TaskFactoryConstraints {
  /** The task is scored (touring tasks are not). */
  bool is_scored;
  /** Written into the finish rules: the finish must be no lower than start height - 1000 m. */
  bool fai_finish;
  /** All intermediate points must be of one type; new ones copy the type of point 1. */
  bool homogeneous_tps;
  /** The finish must be at the start's location. */
  bool is_closed;
  /** Written into the start rules: the start must be armed. */
  bool start_requires_arm;
  /** Smallest number of points, start and finish included. */
  uint32_t min_points;
  /** Largest number of points. */
  uint32_t max_points;

  constexpr bool IsFixedSize() const noexcept { return min_points == max_points; }
};
