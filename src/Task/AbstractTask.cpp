#include "Task/AbstractTask.hpp"

#include "TaskGlide/GlidePolar.hpp"
#include "Task/Points/TaskWaypoint.hpp"
#include "Task/Solvers/TaskBestMc.hpp"
#include "Task/Solvers/TaskGlideRequired.hpp"
#include "Task/Solvers/TaskSolution.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMcFilterPeriod = 8;
constexpr double kCruiseEfficiencyFilterPeriod = 60;
constexpr double kEffectiveMcFilterPeriod = 60;

} // namespace

AbstractTask::AbstractTask(TaskType _type, const TaskBehaviour &behaviour) noexcept
  : type(_type), task_behaviour(behaviour)
{
  stats_computer.Reset(stats);
  mc_lpf.Design(kMcFilterPeriod, true);
  ce_lpf.Design(kCruiseEfficiencyFilterPeriod, true);
  em_lpf.Design(kEffectiveMcFilterPeriod, true);
  mc_lpf.Reset(1);
  ce_lpf.Reset(1);
  em_lpf.Reset(0);
}

void
AbstractTask::SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept
{
  task_behaviour = behaviour;
}

double
AbstractTask::GradientToGlideRatio(double gradient) noexcept
{
  if (gradient == 0)
    return kMaxGlideRatio;
  return std::clamp(1 / gradient, -kMaxGlideRatio, kMaxGlideRatio);
}

bool
AbstractTask::UpdateAutoMC(GlidePolar &glide_polar, const AircraftState &state,
                           double fallback_mc)
{
  if (!task_behaviour.auto_mc) {
    mc_lpf_valid = false;
    return false;
  }

  const auto mode = task_behaviour.auto_mc_mode;
  const auto filter = [this](double value) {
    if (!mc_lpf_valid) {
      mc_lpf_valid = true;
      return mc_lpf.Reset(value);
    }
    return mc_lpf.Update(value);
  };

  if (mode != TaskBehaviour::AutoMcMode::ClimbAverage && TaskStarted(true) &&
      stats.flight_mode_final_glide) {
    double mc_found;
    double mc_best = 0;
    if (CalcBestMC(state, glide_polar, mc_found))
      mc_best = std::max(0., filter(mc_found));
    stats.mc_best = mc_best;
    glide_polar.SetMC(mc_best);
    return true;
  }

  if (mode == TaskBehaviour::AutoMcMode::FinalGlide) {
    if (!TaskStarted(true)) {
      mc_lpf_valid = false;
      return false;
    }
    const double mc_best = std::max(0., filter(0));
    stats.mc_best = mc_best;
    glide_polar.SetMC(mc_best);
    return true;
  }

  if (fallback_mc > 0) {
    stats.mc_best = fallback_mc;
    glide_polar.SetMC(fallback_mc);
    return true;
  }

  mc_lpf_valid = false;
  return false;
}

void
AbstractTask::UpdateStatsDistances(const GeoPoint &location, bool full, bool keep_scored)
{
  stats.total.remaining.distance = ScanDistanceRemaining(location);

  if (const TaskWaypoint *tp = GetActiveTaskPoint(); tp != nullptr) {
    stats.current_leg.location_remaining = tp->GetLocationRemaining();
    /* a point keeps its last vector: without a position there is none */
    stats.current_leg.vector_remaining = location.IsValid()
      ? tp->GetVectorRemaining(location) : GeoVector::Invalid();
    stats.current_leg.next_leg_vector = tp->GetNextLegVector();
  } else {
    stats.current_leg.location_remaining = GeoPoint::Invalid();
    stats.current_leg.vector_remaining = GeoVector::Invalid();
    stats.current_leg.next_leg_vector = GeoVector::Invalid();
  }
  stats.current_leg.remaining.distance = stats.current_leg.vector_remaining.distance;

  if (full) {
    stats.distance_nominal = ScanDistanceNominal();
    stats.distance_max_total = ScanDistanceMax();
  }

  ScanDistanceMaxMin(location, full, stats.distance_max, stats.distance_min);

  stats.total.planned.distance = ScanDistancePlanned();
  stats.total.travelled.distance = ScanDistanceTravelled(location);

  if (IsScored() && stats.start.HasStarted()) {
    if (!keep_scored)
      stats.distance_scored = ScanDistanceScored(location);
  } else {
    stats.distance_scored = 0;
  }
}

void
AbstractTask::UpdateGlideSolutions(const AircraftState &state, const GlidePolar &glide_polar)
{
  GlideSolutionRemaining(state, glide_polar, stats.total.solution_remaining,
                         stats.current_leg.solution_remaining);

  if (glide_polar.GetMC() > 0) {
    GlidePolar polar_mc0 = glide_polar;
    polar_mc0.SetMC(0);
    GlideSolutionRemaining(state, polar_mc0, stats.total.solution_mc0,
                           stats.current_leg.solution_mc0);
  } else {
    stats.total.solution_mc0 = stats.total.solution_remaining;
    stats.current_leg.solution_mc0 = stats.current_leg.solution_remaining;
  }

  stats_computer.inst_speed.Update(stats, state, glide_polar);

  GlideSolutionTravelled(state, glide_polar, stats.total.solution_travelled,
                         stats.current_leg.solution_travelled);

  GlideSolutionPlanned(state, glide_polar, stats.total.solution_planned,
                       stats.current_leg.solution_planned,
                       stats.total.remaining_effective.distance,
                       stats.current_leg.remaining_effective.distance,
                       stats.total.solution_remaining, stats.current_leg.solution_remaining);

  for (TaskSegmentStats *segment : {&stats.total, &stats.current_leg}) {
    if (segment->solution_remaining.IsOk()) {
      segment->time_remaining_now = segment->solution_remaining.time_elapsed;
    } else {
      segment->time_remaining_now = 0;
      segment->time_remaining_start = 0;
      segment->time_planned = 0;
    }
  }

  stats.total.gradient = GradientToGlideRatio(CalcGradient(state));

  double leg_gradient = 0;
  if (const TaskWaypoint *tp = GetActiveTaskPoint(); tp != nullptr) {
    const double distance = tp->GetVectorRemaining(state.location).distance;
    if (distance > 0 &&
        (tp->GetType() != TaskPointType::Unordered || tp->GetWaypoint().HasElevation()))
      leg_gradient = (state.altitude - tp->GetElevation()) / distance;
  }
  stats.current_leg.gradient = GradientToGlideRatio(leg_gradient);
}

void
AbstractTask::UpdateStatsTimes(double time)
{
  if (stats.task_finished)
    return;

  stats.current_leg.SetTimes(0, ScanLegStartTime(), time);

  const double until_start = type == TaskType::Ordered && active_task_point == 0
    ? stats.current_leg.time_remaining_now
    : 0;
  stats.total.SetTimes(until_start, ScanTotalStartTime(), time);
}

void
AbstractTask::UpdateStatsSpeeds(double time)
{
  if (stats.task_finished)
    return;

  stats_computer.ComputeSpeeds(stats, time);
}

bool
AbstractTask::UpdateFlightMode() noexcept
{
  const GlideResult &solution =
    task_behaviour.auto_mc && task_behaviour.auto_mc_mode != TaskBehaviour::AutoMcMode::ClimbAverage
    ? stats.total.solution_remaining
    : stats.total.solution_mc0;

  const bool was_final_glide = stats.flight_mode_final_glide;
  const double margin = was_final_glide ? kFinalGlideHysteresis : 0;
  const bool final_glide = solution.IsOk() && solution.altitude_difference + margin > 0;
  stats.flight_mode_final_glide = final_glide;
  return final_glide != was_final_glide;
}

bool
AbstractTask::Update(const AircraftState &state, const AircraftState &state_last,
                     const GlidePolar &glide_polar)
{
  stats.active_index = active_task_point;
  stats.task_valid = !IsError(CheckTask());

  /* the fix that finishes the task still adds its part of the last leg */
  const bool finished_before = stats.task_finished;

  bool full_update = false;
  if (state.location.IsValid() && state_last.location.IsValid() &&
      CheckTransitions(state, state_last))
    full_update = true;
  if (force_full_update)
    full_update = true;
  force_full_update = false;

  UpdateStatsDistances(state.location, full_update, finished_before);
  UpdateGlideSolutions(state, glide_polar);
  UpdateStatsTimes(state.time);

  bool sample_changed = false;
  if (state.location.IsValid())
    sample_changed = UpdateSample(state, glide_polar, full_update);

  UpdateStatsSpeeds(state.time);
  UpdateFlightMode();

  return full_update || sample_changed;
}

bool
AbstractTask::UpdateIdle(const AircraftState &state, const GlidePolar &glide_polar)
{
  const bool valid = state.location.IsValid() && glide_polar.IsValid();
  const bool started = stats.start.HasStarted();

  if (started && task_behaviour.calc_cruise_efficiency && valid) {
    double value = 1;
    if (CalcCruiseEfficiency(state, glide_polar, value))
      stats.cruise_efficiency = std::max(0., ce_lpf.Update(value));
  } else {
    stats.cruise_efficiency = ce_lpf.Reset(1);
  }

  if (started && task_behaviour.calc_effective_mc && valid) {
    double value = glide_polar.GetMC();
    if (CalcEffectiveMC(state, glide_polar, value))
      stats.effective_mc = std::max(0., em_lpf.Update(value));
  } else {
    stats.effective_mc = em_lpf.Reset(glide_polar.GetMC());
  }

  if (task_behaviour.calc_glide_required && valid)
    stats.glide_required = GradientToGlideRatio(CalcRequiredGlide(state, glide_polar));
  else
    stats.glide_required = 0;

  return false;
}

void
AbstractTask::Reset()
{
  mc_lpf_valid = false;
  mc_lpf.Reset(1);
  stats_computer.Reset(stats);
  force_full_update = true;
}

bool
AbstractTask::TaskStarted(bool) const noexcept
{
  return true;
}

TaskValidationErrorSet
AbstractTask::CheckTask() const noexcept
{
  TaskValidationErrorSet errors;
  if (GetActiveTaskPoint() == nullptr)
    errors.Add(TaskValidationErrorType::EmptyTask);
  return errors;
}

bool
AbstractTask::CheckTransitions(const AircraftState &state, const AircraftState &)
{
  if (stats.start.HasStarted() || !state.flying || !state.HasTime())
    return false;

  stats.start.time = state.time;
  return true;
}

bool
AbstractTask::CalcBestMC(const AircraftState &state, const GlidePolar &glide_polar,
                         double &best) const
{
  TaskWaypoint *tp = GetActiveTaskPoint();
  if (tp == nullptr || !tp->GetWaypoint().HasElevation())
    return false;

  TaskBestMc bmc(tp, state, task_behaviour.glide, glide_polar);
  return bmc.Search(glide_polar.GetMC(), best);
}

double
AbstractTask::CalcRequiredGlide(const AircraftState &state, const GlidePolar &glide_polar) const
{
  TaskWaypoint *tp = GetActiveTaskPoint();
  if (tp == nullptr || !tp->GetWaypoint().HasElevation())
    return 0;

  TaskGlideRequired bgr(tp, state, task_behaviour.glide, glide_polar);
  return bgr.Search(0);
}

bool
AbstractTask::CalcCruiseEfficiency(const AircraftState &, const GlidePolar &, double &) const
{
  return true;
}

bool
AbstractTask::CalcEffectiveMC(const AircraftState &, const GlidePolar &, double &) const
{
  return true;
}

double
AbstractTask::CalcGradient(const AircraftState &state) const
{
  const TaskWaypoint *tp = GetActiveTaskPoint();
  if (tp == nullptr)
    return 0;

  const double distance = tp->GetVectorRemaining(state.location).distance;
  if (distance <= 0)
    return 0;
  return (state.altitude - tp->GetElevation()) / distance;
}

double
AbstractTask::ScanDistanceNominal() noexcept
{
  return std::max(0., stats.total.remaining.distance);
}

double
AbstractTask::ScanDistanceRemaining(const GeoPoint &location) noexcept
{
  const TaskWaypoint *tp = GetActiveTaskPoint();
  if (tp == nullptr || !location.IsValid())
    return 0;
  return tp->GetVectorRemaining(location).distance;
}

void
AbstractTask::ScanDistanceMaxMin(const GeoPoint &, bool, double &dmax, double &dmin)
{
  dmax = dmin = ScanDistanceNominal();
}

void
AbstractTask::GlideSolutionRemaining(const AircraftState &state, const GlidePolar &glide_polar,
                                     GlideResult &total, GlideResult &leg)
{
  const TaskWaypoint *tp = GetActiveTaskPoint();
  if (tp == nullptr || !state.location.IsValid()) {
    total.Reset();
    leg.Reset();
    return;
  }

  total = leg = TaskSolution::GlideSolutionRemaining(*tp, state, task_behaviour.glide,
                                                     glide_polar);
}

void
AbstractTask::GlideSolutionTravelled(const AircraftState &, const GlidePolar &,
                                     GlideResult &total, GlideResult &leg)
{
  total.Reset();
  leg.Reset();
}

void
AbstractTask::GlideSolutionPlanned(const AircraftState &, const GlidePolar &,
                                   GlideResult &total, GlideResult &leg,
                                   double &total_remaining_effective,
                                   double &leg_remaining_effective,
                                   const GlideResult &solution_remaining_total,
                                   const GlideResult &solution_remaining_leg)
{
  total = solution_remaining_total;
  leg = solution_remaining_leg;
  total_remaining_effective = total.IsOk() ? total.vector.distance : -1;
  leg_remaining_effective = leg.IsOk() ? leg.vector.distance : -1;
}
