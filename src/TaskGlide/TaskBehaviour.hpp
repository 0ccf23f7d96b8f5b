#pragma once

#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/RoutePlannerConfig.hpp"
#include "TaskGlide/TaskFactoryType.hpp"
#include "TaskGlide/TaskPointFactoryType.hpp"

#include <cstdint>

/** Reference of a height limit. */
enum class AltitudeReference : uint8_t {
  Agl = 0,
  Msl = 1,
};

/** Rules of a task start. */
struct StartConstraints {
  /** Seconds of the day; -1 when not set. */
  int32_t open_time;
  /** Seconds of the day; -1 when not set. */
  int32_t close_time;
  /** m/s; 0 = no limit. */
  double max_speed;
  /** Metres; 0 = no limit. */
  unsigned max_height;
  AltitudeReference max_height_ref;
  bool require_arm;
  bool score_exit;
  /** FAI start: neither the speed nor the height limit applies. */
  bool fai_start;
  /** Seconds. */
  unsigned pev_start_wait_time;
  /** Seconds. */
  unsigned pev_start_window;

  void SetDefaults() noexcept;
};

/** Rules of a task finish. */
struct FinishConstraints {
  /** Metres; 0 = none. */
  unsigned min_height;
  AltitudeReference min_height_ref;
  bool fai_finish;

  void SetDefaults() noexcept;
};

/** Rules of an ordered task. */
struct OrderedTaskSettings {
  /** Minimum time of area tasks, seconds. */
  unsigned aat_min_time;
  bool navigate_nearest;
  StartConstraints start_constraints;
  FinishConstraints finish_constraints;
  /** A triangle counts as large from 500 km instead of 750 km. */
  bool fai_triangle_large_threshold;

  void SetDefaults() noexcept;
};

/** Settings that steer the task engine. */
struct TaskBehaviour {
  enum class AutoMcMode : uint8_t {
    FinalGlide = 0,
    ClimbAverage = 1,
    Both = 2,
  };

  enum class AbortTaskMode : uint8_t {
    /** Detours are measured from the aircraft. */
    Simple = 0,
    /** ... from the ordered task's active point. */
    Task = 1,
    /** ... from home. */
    Home = 2,
  };

  GlideSettings glide;
  bool optimise_targets_range;
  bool optimise_targets_bearing;
  /** Seconds. */
  unsigned optimise_targets_margin;
  bool auto_mc;
  AutoMcMode auto_mc_mode;
  bool calc_cruise_efficiency;
  bool calc_effective_mc;
  bool calc_glide_required;
  bool goto_nonlandable;
  double risk_gamma;
  /** m/s */
  double task_mc;
  /** m/s */
  double safety_mc;
  /** Metres. */
  double safety_height_arrival;
  TaskFactoryType task_type_default;
  /** m/s */
  double start_max_speed_margin;
  /** Metres. */
  unsigned start_max_height_margin;
  TaskPointFactoryType sector_defaults_start_type;
  /** Metres. */
  double sector_defaults_start_radius;
  TaskPointFactoryType sector_defaults_turnpoint_type;
  /** Metres. */
  double sector_defaults_turnpoint_radius;
  TaskPointFactoryType sector_defaults_finish_type;
  /** Metres. */
  double sector_defaults_finish_radius;
  OrderedTaskSettings ordered_defaults;
  AbortTaskMode abort_task_mode;
  RoutePlannerConfig route_planner;
  bool turnback_marker;

  void SetDefaults() noexcept;
};
