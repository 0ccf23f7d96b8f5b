#pragma once

#include "Foundation/Geo/GeoVector.hpp"
#include "Task/AbstractTask.hpp"
#include "Task/Ordered/TaskSummary.hpp"

#include <cstdint>

/** A start window as times of day in seconds; -1 when unset. */
struct StartWindow {
  int32_t open = -1;
  int32_t close = -1;

  void Clear() noexcept {
    open = close = -1;
  }

  bool IsDefined() const noexcept { return open >= 0 || close >= 0; }
};

/** Figures of the task manager that do not belong to one task. */
struct TaskCommonStats {
  /** The ordered task's configured start window. */
  StartWindow ordered_start_window;

  /** The start window opened by the last pilot event. */
  StartWindow pev_start_window;

  /** Some landable is reachable in final glide. */
  bool landable_reachable;

  /** Seconds of the day the aircraft came below the start's maximum height; -1 when not. */
  double time_under_max_start_height;

  /** Area minimum time minus the elapsed time, s. */
  double aat_time_remaining;

  /** Planned, maximum and minimum distance over the area time plus margin, m/s; -1 when that is 0. */
  double aat_speed_target;
  double aat_speed_max;
  double aat_speed_min;

  /** Distance -1 when unknown. */
  GeoVector vector_home;

  TaskType task_mode;

  bool active_has_next;
  bool active_has_previous;
  bool next_is_last;
  bool previous_is_first;

  /** Speeds to fly, m/s. */
  double V_block;
  double V_dolphin;

  /** The task polar's MacCready scaled down by the height in the working band. */
  double risk_mc;

  /* filled and read by other subsystems in their copy of this record */
  double height_max_working;
  double height_min_working;
  double height_fraction_working;

  TaskSummary ordered_summary;

  /** Everything back to the beginning. */
  void Reset() noexcept;

  /**
   * What depends on the ordered task back to the beginning; the home vector,
   * the speeds to fly, the risk MacCready and the working heights stay.
   */
  void ResetTask() noexcept;
};
