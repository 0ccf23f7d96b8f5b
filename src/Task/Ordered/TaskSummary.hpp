#pragma once

#include <array>
#include <cstdint>

/** One point of the task summary. */
struct TaskSummaryPoint {
  /** Planned leg ending at the point, metres. */
  double d_planned;
  /**
   * Bearing of the planned leg in degrees; once the task has a planned and a
   * remaining distance, the fraction of the planned total up to this point.
   */
  double bearing;
  bool achieved;
};

/** A digest of the ordered task's progress for the common statistics. */
struct TaskSummary {
  static constexpr unsigned kMaxPoints = 32;

  /** Fraction of the planned task still to fly; 1 when unknown. */
  double p_remaining = 1;
  unsigned active = 0;
  /** Rows in use; never above kMaxPoints. */
  unsigned size = 0;
  std::array<TaskSummaryPoint, kMaxPoints> pts{};
};
