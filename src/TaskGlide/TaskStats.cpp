#include "TaskGlide/TaskStats.hpp"

#include <algorithm>

void
TaskSegmentStats::Reset() noexcept
{
  location_remaining = GeoPoint::Invalid();
  next_leg_vector = GeoVector::Invalid();

  time_started = -1;
  time_elapsed = 0;

  travelled.Reset();
  extra.Reset();
  solution_travelled.Reset();

  /* and all that is measured from the aircraft */
  ForgetPosition();
}

void
TaskSegmentStats::ForgetPosition() noexcept
{
  vector_remaining = GeoVector::Invalid();
  time_remaining_now = 0;
  time_remaining_start = 0;
  time_planned = 0;
  gradient = 0;
  remaining_effective.Reset();
  remaining.Reset();
  planned.Reset();
  solution_planned.Reset();
  solution_remaining.Reset();
  solution_mc0.Reset();
  vario = 0;
}

void
TaskSegmentStats::SetTimes(double until_start, double start, double now) noexcept
{
  time_started = start;
  time_elapsed = start < 0 || now < 0 ? 0 : now - start;

  if (!solution_remaining.IsOk()) {
    time_remaining_now = 0;
    time_remaining_start = 0;
    time_planned = 0;
    return;
  }

  time_remaining_now = solution_remaining.time_elapsed;
  time_remaining_start = std::max(0., time_remaining_now - until_start);
  time_planned = time_elapsed + time_remaining_start;
}

void
TaskSegmentStats::CalcSpeeds() noexcept
{
  remaining_effective.CalcSpeed(time_remaining_start);
  remaining.CalcSpeed(time_remaining_now);
  planned.CalcSpeed(time_planned);
  travelled.CalcSpeed(time_elapsed);
}

void
TaskStats::Reset() noexcept
{
  bounds = GeoBounds::Invalid();

  total.Reset();
  current_leg.Reset();

  glide_required = 0;
  cruise_efficiency = 1;
  effective_mc = 0;
  mc_best = 0;

  distance_nominal = 0;
  distance_max_total = 0;
  distance_max = 0;
  distance_min = 0;
  distance_scored = 0;

  inst_speed_slow = -1;
  inst_speed_fast = -1;

  active_index = 0;

  task_valid = false;
  has_targets = false;
  is_mat = false;
  has_optional_starts = false;
  task_finished = false;
  inside_oz = false;
  need_to_arm = false;
  flight_mode_final_glide = false;

  start.Reset();
  window.Reset();
}

void
TaskStats::ForgetPosition() noexcept
{
  total.ForgetPosition();
  current_leg.ForgetPosition();
  /* 999 is no ratio at all */
  glide_required = 999;
  inst_speed_slow = -1;
  inst_speed_fast = -1;
  inside_oz = false;
}
