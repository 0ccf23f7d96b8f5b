#include "TaskGlide/TaskBehaviour.hpp"

void
StartConstraints::SetDefaults() noexcept
{
  open_time = -1;
  close_time = -1;
  max_speed = 0;
  max_height = 0;
  max_height_ref = AltitudeReference::Agl;
  require_arm = false;
  score_exit = true;
  fai_start = false;
  pev_start_wait_time = 0;
  pev_start_window = 0;
}

void
FinishConstraints::SetDefaults() noexcept
{
  min_height = 0;
  min_height_ref = AltitudeReference::Agl;
  fai_finish = false;
}

void
OrderedTaskSettings::SetDefaults() noexcept
{
  aat_min_time = 10800;
  navigate_nearest = false;
  start_constraints.SetDefaults();
  finish_constraints.SetDefaults();
  fai_triangle_large_threshold = false;
}

void
TaskBehaviour::SetDefaults() noexcept
{
  glide.SetDefaults();
  optimise_targets_range = true;
  optimise_targets_bearing = true;
  optimise_targets_margin = 300;
  auto_mc = false;
  auto_mc_mode = AutoMcMode::ClimbAverage;
  calc_cruise_efficiency = true;
  calc_effective_mc = true;
  calc_glide_required = true;
  goto_nonlandable = true;
  risk_gamma = 0;
  task_mc = 0.5;
  safety_mc = 3.2;
  safety_height_arrival = 300;
  task_type_default = TaskFactoryType::Racing;
  start_max_speed_margin = 0;
  start_max_height_margin = 0;
  sector_defaults_start_type = TaskPointFactoryType::StartCylinder;
  sector_defaults_start_radius = 1000;
  sector_defaults_turnpoint_type = TaskPointFactoryType::TurnPointCylinder;
  sector_defaults_turnpoint_radius = 500;
  sector_defaults_finish_type = TaskPointFactoryType::FinishCylinder;
  sector_defaults_finish_radius = 1000;
  ordered_defaults.SetDefaults();
  abort_task_mode = AbortTaskMode::Simple;
  route_planner.SetDefaults();
  turnback_marker = false;
}
