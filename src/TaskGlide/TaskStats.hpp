#pragma once

#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "TaskGlide/GlideResult.hpp"

/** One distance figure of a task segment with its speeds. */
struct TaskDistanceStats {
  /** m; -1 when unknown. */
  double distance;
  /** Distance over the segment's matching time, m/s. */
  double speed;
  /** Filtered rate of change of the distance, m/s. */
  double speed_incremental;

  void Reset() noexcept {
    distance = -1;
    speed = 0;
    speed_incremental = 0;
  }

  /** speed = distance / time; 0 when the time is not positive or the distance unknown. */
  void CalcSpeed(double time) noexcept {
    speed = time > 0 && distance >= 0 ? distance / time : 0;
  }
};

/** Where one segment (the whole task or the current leg) stands. */
struct TaskSegmentStats {
  /** Where the remaining vector points to; invalid when unknown. */
  GeoPoint location_remaining;
  GeoVector vector_remaining;
  GeoVector next_leg_vector;

  /** Seconds of the day; -1 when not started. */
  double time_started;
  double time_elapsed;
  double time_remaining_now;
  double time_remaining_start;
  double time_planned;

  double gradient;

  TaskDistanceStats remaining_effective;
  TaskDistanceStats remaining;
  TaskDistanceStats planned;
  TaskDistanceStats travelled;
  /** Kept for the ordered task's own figures; not filled by the common update. */
  TaskDistanceStats extra;

  GlideResult solution_planned;
  GlideResult solution_travelled;
  GlideResult solution_remaining;
  /** The remaining solution at MacCready 0. */
  GlideResult solution_mc0;

  /** Rate of change of the remaining solution's altitude difference, m/s. */
  double vario;

  void Reset() noexcept;

  /** Drops what was measured from the aircraft: the remaining vector,
      distances, times and glide solutions. */
  void ForgetPosition() noexcept;

  /**
   * @param until_start seconds until the start
   * @param start seconds of the day the segment started, -1 when not
   * @param now seconds of the day
   */
  void SetTimes(double until_start, double start, double now) noexcept;

  /** The average speeds of the four distance figures. */
  void CalcSpeeds() noexcept;
};

/** The start of the task. */
struct TaskStartStats {
  /** Seconds of the day; -1 when not started. */
  double time;
  bool has_start_window;
  /** Whole seconds from the opening of the start window to the start. */
  int window_delay;

  void Reset() noexcept {
    time = -1;
    has_start_window = false;
    window_delay = 0;
  }

  bool HasStarted() const noexcept { return time >= 0; }
};

/** Speed over a sliding window of the travelled distance. */
struct TaskWindowStats {
  /** s; -1 when unknown. */
  double duration;
  /** m */
  double distance;
  /** m/s */
  double speed;

  void Reset() noexcept {
    duration = -1;
    distance = 0;
    speed = 0;
  }
};

/** Where a task stands; copied by value into the flight data after every fix. */
struct TaskStats {
  GeoBounds bounds;

  TaskSegmentStats total;
  TaskSegmentStats current_leg;

  /** Glide ratio required. */
  double glide_required;
  double cruise_efficiency;
  double effective_mc;
  double mc_best;

  double distance_nominal;
  /** Maximum over the whole task. */
  double distance_max_total;
  /** Maximum from the progress so far. */
  double distance_max;
  double distance_min;
  double distance_scored;

  /** Instantaneous speeds, m/s; -1 when unknown. */
  double inst_speed_slow;
  double inst_speed_fast;

  unsigned active_index;

  bool task_valid;
  bool has_targets;
  bool is_mat;
  bool has_optional_starts;
  bool task_finished;
  bool inside_oz;
  bool need_to_arm;
  bool flight_mode_final_glide;

  TaskStartStats start;

  TaskWindowStats window;

  void Reset() noexcept;

  /** Keeps the task and its progress, but nothing measured from a
      position that is gone. */
  void ForgetPosition() noexcept;
};
