#include "Task/Manager/TaskManager.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/IntermediateTaskPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/Unordered/GotoTask.hpp"

#include <algorithm>
#include <cmath>

TaskManager::TaskManager(const TaskBehaviour &behaviour, const Waypoints &_waypoints)
  : glide_polar(0), safety_polar(0), task_behaviour(behaviour), waypoints(_waypoints),
    task_ordered(std::make_unique<OrderedTask>(task_behaviour)),
    task_goto(std::make_unique<GotoTask>(task_behaviour, waypoints)),
    task_abort(std::make_unique<AlternateTask>(task_behaviour, waypoints))
{
  null_stats.Reset();
  common_stats.Reset();
  UpdateSafetyPolar();
}

TaskManager::~TaskManager() = default;

void
TaskManager::SetTaskBehaviour(const TaskBehaviour &behaviour)
{
  task_behaviour = behaviour;
  UpdateSafetyPolar();
  task_ordered->SetTaskBehaviour(task_behaviour);
  task_goto->SetTaskBehaviour(task_behaviour);
  task_abort->SetTaskBehaviour(task_behaviour);
}

void
TaskManager::SetGlidePolar(const GlidePolar &polar) noexcept
{
  glide_polar = polar;
  UpdateSafetyPolar();
}

void
TaskManager::UpdateSafetyPolar() noexcept
{
  safety_polar = glide_polar;
  safety_polar.SetMC(task_behaviour.safety_mc);
}

void
TaskManager::SetTrueAirspeedRatio(double ratio) noexcept
{
  if (!glide_polar.IsValid())
    return;

  glide_polar.SetTrueAirspeedRatio(ratio);
  safety_polar.SetTrueAirspeedRatio(ratio);
}

void
TaskManager::SetTaskEvents(TaskEvents &events) noexcept
{
  task_ordered->SetTaskEvents(events);
  task_goto->SetTaskEvents(events);
  task_abort->SetTaskEvents(events);
}

void
TaskManager::SetIntersectionTest(AbortIntersectionTest *test) noexcept
{
  task_abort->SetIntersectionTest(test);
}

TaskType
TaskManager::SetMode(TaskType _mode) noexcept
{
  switch (_mode) {
  case TaskType::Abort:
    active_task = task_abort.get();
    mode = TaskType::Abort;
    break;

  case TaskType::Ordered:
    if (task_ordered->TaskSize() > 0) {
      active_task = task_ordered.get();
      mode = TaskType::Ordered;
    }
    break;

  case TaskType::Goto:
    if (task_goto->GetActiveTaskPoint() != nullptr) {
      active_task = task_goto.get();
      mode = TaskType::Goto;
    }
    break;

  case TaskType::None:
    active_task = nullptr;
    mode = TaskType::None;
    break;
  }

  return mode;
}

bool
TaskManager::DoGoto(WaypointPtr waypoint)
{
  if (!task_goto->DoGoto(std::move(waypoint)))
    return false;

  SetMode(TaskType::Goto);
  return true;
}

bool
TaskManager::Resume() noexcept
{
  if (task_ordered->TaskSize() > 0) {
    SetMode(TaskType::Ordered);
    return true;
  }

  if (task_goto->GetActiveTaskPoint() != nullptr) {
    SetMode(TaskType::Goto);
    return true;
  }

  return false;
}

void
TaskManager::TakeoffAutotask(const GeoPoint &location, std::optional<double> elevation,
                             Waypoints &_waypoints)
{
  _waypoints.PlaceTemporaryPoint(location, elevation, GotoTask::kTakeoffName);

  if (active_task == nullptr && task_goto->TakeoffAutogoto(location, elevation))
    SetMode(TaskType::Goto);
}

bool
TaskManager::Commit(const OrderedTask &other)
{
  const bool changed = task_ordered->Commit(other);

  if (task_ordered->TaskSize() > 0) {
    switch (mode) {
    case TaskType::Ordered:
      /* the same point again: lets the task check it */
      IncrementActiveTaskPoint(0);
      break;

    case TaskType::None:
      SetMode(TaskType::Ordered);
      task_ordered->SetActiveTaskPoint(0);
      break;

    case TaskType::Abort:
    case TaskType::Goto:
      SetMode(TaskType::Ordered);
      break;
    }
  } else if (mode == TaskType::Ordered) {
    task_ordered->SetActiveTaskPoint(0);
    SetMode(TaskType::None);
  }

  return changed;
}

void
TaskManager::IncrementActiveTaskPoint(int offset) noexcept
{
  if (active_task == nullptr)
    return;

  long index = long(active_task->GetActiveTaskPointIndex()) + offset;
  if (index < 0) {
    if (mode == TaskType::Ordered) {
      /* the start chosen before the last one, which went to the end of the list */
      const unsigned n = task_ordered->GetOptionalStartPointCount();
      if (n > 0)
        task_ordered->SelectOptionalStart(n - 1);
      return;
    }
    index = 0;
  }

  active_task->SetActiveTaskPoint(unsigned(index));
}

void
TaskManager::Reset()
{
  task_ordered->Reset();
  task_goto->Reset();
  task_abort->Reset();
  common_stats.Reset();
  glide_polar.SetCruiseEfficiency(1);
}

void
TaskManager::ResetActiveTask()
{
  if (active_task != nullptr)
    active_task->Reset();
  UpdateCommonStatsTask();
}

bool
TaskManager::CheckOrderedTask() const noexcept
{
  return !IsError(task_ordered->CheckTask());
}

bool
TaskManager::InsertMatPoint(WaypointPtr waypoint)
{
  const unsigned size = task_ordered->TaskSize();
  if (waypoint == nullptr || size == 0)
    return false;

  AbstractTaskFactory &factory = task_ordered->GetFactory();
  const auto point = factory.CreateIntermediate(TaskPointFactoryType::MatCylinder,
                                                std::move(waypoint));
  if (point == nullptr || !factory.Insert(*point, size - 1, false))
    return false;

  factory.UpdateGeometry();
  return true;
}

const GlidePolar &
TaskManager::GetReachPolar() const noexcept
{
  return task_behaviour.route_planner.reach_polar_mode == RoutePlannerConfig::PolarMode::Task
    ? glide_polar
    : safety_polar;
}

bool
TaskManager::Update(const AircraftState &state, const AircraftState &state_last)
{
  if (state.HasTime() && state_last.HasTime() && state_last.time > state.time)
    /* time ran backwards (a replay, a new day) */
    Reset();

  bool changed = false;

  /* the ordered task keeps its progress whatever the mode */
  if (task_ordered->TaskSize() > 1) {
    task_ordered->SetPevStartWindow(common_stats.pev_start_window.open,
                                    common_stats.pev_start_window.close);
    changed |= task_ordered->Update(state, state_last, glide_polar);
  }

  task_abort->SetTaskActive(active_task == task_abort.get());

  GeoPoint destination = state.location;
  switch (task_behaviour.abort_task_mode) {
  case TaskBehaviour::AbortTaskMode::Simple:
    break;

  case TaskBehaviour::AbortTaskMode::Task:
    if (const TaskWaypoint *tp = task_ordered->GetActiveTaskPoint(); tp != nullptr)
      destination = tp->GetLocationRemaining();
    break;

  case TaskBehaviour::AbortTaskMode::Home:
    if (const WaypointPtr &home = waypoints.GetHome(); home != nullptr)
      destination = home->location;
    break;
  }
  task_abort->SetDestination(destination);

  changed |= task_abort->Update(state, state_last, GetReachPolar());

  if (active_task == task_goto.get())
    changed |= task_goto->Update(state, state_last, glide_polar);

  UpdateCommonStats(state);

  return changed;
}

bool
TaskManager::UpdateIdle(const AircraftState &state)
{
  if (active_task == nullptr)
    return false;

  const GlidePolar &polar = active_task == task_abort.get() ? GetReachPolar() : glide_polar;
  return active_task->UpdateIdle(state, polar);
}

bool
TaskManager::UpdateAutoMC(const AircraftState &state, double fallback_mc)
{
  if (!state.location.IsValid())
    return false;

  if (active_task != nullptr && active_task->UpdateAutoMC(glide_polar, state, fallback_mc))
    return true;

  if (fallback_mc > 0 && task_behaviour.auto_mc &&
      task_behaviour.auto_mc_mode != TaskBehaviour::AutoMcMode::FinalGlide) {
    glide_polar.SetMC(fallback_mc);
    return true;
  }

  return false;
}

double
TaskManager::CalcRiskMC(double mc, double height_fraction, double gamma) noexcept
{
  const double h = std::clamp(height_fraction, 0., 1.);

  if (gamma < 0.1)
    return mc;
  if (gamma > 0.9)
    return mc * h;

  const double k = 1 - 1 / (gamma * gamma);
  const auto f = [](double x) { return 2 / (std::exp(x) + 1) - 1; };
  return mc * f(h * k) / f(k);
}

void
TaskManager::UpdateCommonStatsTimes(const AircraftState &state)
{
  if (task_ordered->TaskSize() <= 1) {
    common_stats.ResetTask();
    return;
  }

  const TaskStats &stats = task_ordered->GetStats();
  const OrderedTaskSettings &settings = task_ordered->GetOrderedTaskSettings();

  common_stats.aat_time_remaining = double(settings.aat_min_time) - stats.total.time_elapsed;

  const double aat_time =
    double(settings.aat_min_time) + double(task_behaviour.optimise_targets_margin);
  if (aat_time > 0) {
    common_stats.aat_speed_target = stats.total.planned.distance / aat_time;
    common_stats.aat_speed_max = stats.distance_max / aat_time;
    common_stats.aat_speed_min = stats.distance_min / aat_time;
  } else {
    common_stats.aat_speed_target = common_stats.aat_speed_max =
      common_stats.aat_speed_min = -1;
  }

  common_stats.ordered_start_window.open = settings.start_constraints.open_time;
  common_stats.ordered_start_window.close = settings.start_constraints.close_time;

  /* a maximum height of 0 means no limit, whatever its reference */
  double limit = 0;
  if (const StartPoint *start = task_ordered->GetStartPoint();
      start != nullptr && settings.start_constraints.max_height > 0) {
    limit = settings.start_constraints.max_height;
    if (settings.start_constraints.max_height_ref == AltitudeReference::Agl)
      limit += start->GetElevation();
  }

  if (limit > 0 && state.location.IsValid() && state.flying) {
    if (state.altitude < limit) {
      if (common_stats.time_under_max_start_height < 0)
        common_stats.time_under_max_start_height = state.time;
    } else if (state.altitude > limit) {
      common_stats.time_under_max_start_height = -1;
    }
  } else {
    common_stats.time_under_max_start_height = -1;
  }

  common_stats.ordered_summary = task_ordered->GetSummary();
}

void
TaskManager::UpdateCommonStatsTask() noexcept
{
  common_stats.task_mode = mode;

  if (active_task != nullptr && !IsError(active_task->CheckTask())) {
    common_stats.active_has_next = active_task->IsValidTaskPoint(1);
    common_stats.active_has_previous = active_task->IsValidTaskPoint(-1);
    common_stats.next_is_last =
      common_stats.active_has_next && !active_task->IsValidTaskPoint(2);
    common_stats.previous_is_first =
      common_stats.active_has_previous && !active_task->IsValidTaskPoint(-2);
  } else {
    common_stats.active_has_next = common_stats.active_has_previous = false;
    common_stats.next_is_last = common_stats.previous_is_first = false;
  }
}

void
TaskManager::UpdateCommonStatsWaypoints(const AircraftState &state)
{
  const WaypointPtr &home = waypoints.GetHome();
  common_stats.vector_home = home != nullptr && state.location.IsValid()
    ? GeoVector(state.location, home->location)
    : GeoVector::Invalid();

  common_stats.landable_reachable = task_abort->HasReachableLandable();
}

void
TaskManager::UpdateCommonStatsPolar(const AircraftState &state)
{
  if (!glide_polar.IsValid())
    return;

  common_stats.risk_mc = CalcRiskMC(glide_polar.GetMC(), state.working_band_fraction,
                                    task_behaviour.risk_gamma);

  const GlideResult &solution = GetStats().current_leg.solution_remaining;
  common_stats.V_block = glide_polar.SpeedToFlyForState(state, solution, true);

  GlidePolar risk_polar = glide_polar;
  risk_polar.SetMC(common_stats.risk_mc);
  common_stats.V_dolphin = risk_polar.SpeedToFlyForState(state, solution, false);
}

void
TaskManager::UpdateCommonStats(const AircraftState &state)
{
  UpdateCommonStatsTimes(state);
  UpdateCommonStatsTask();
  UpdateCommonStatsWaypoints(state);
  UpdateCommonStatsPolar(state);
}

const TaskStats &
TaskManager::GetStats() const noexcept
{
  return active_task != nullptr ? active_task->GetStats() : null_stats;
}

const TaskStats &
TaskManager::GetOrderedTaskStats() const noexcept
{
  return task_ordered->GetStats();
}

unsigned
TaskManager::GetActiveTaskPointIndex() const noexcept
{
  return active_task != nullptr ? active_task->GetActiveTaskPointIndex() : 0;
}

const TaskWaypoint *
TaskManager::GetActiveTaskPoint() const noexcept
{
  return active_task != nullptr ? active_task->GetActiveTaskPoint() : nullptr;
}

unsigned
TaskManager::GetOrderedTaskPointCount() const noexcept
{
  return task_ordered->TaskSize();
}

TaskAdvance &
TaskManager::GetTaskAdvance() noexcept
{
  return task_ordered->GetTaskAdvance();
}

const TaskAdvance &
TaskManager::GetTaskAdvance() const noexcept
{
  return task_ordered->GetTaskAdvance();
}

const AATPoint *
TaskManager::GetAATPoint(unsigned index) const noexcept
{
  if (index >= task_ordered->TaskSize())
    return nullptr;

  const OrderedTaskPoint *tp = task_ordered->GetPoint(index);
  return tp != nullptr && tp->GetType() == TaskPointType::Aat
    ? static_cast<const AATPoint *>(tp)
    : nullptr;
}

AATPoint *
TaskManager::GetEditableAATPoint(unsigned index) noexcept
{
  if (!CheckOrderedTask())
    return nullptr;
  return const_cast<AATPoint *>(GetAATPoint(index));
}

bool
TaskManager::SetTarget(unsigned index, double range, Angle radial)
{
  AATPoint *ap = GetEditableAATPoint(index);
  if (ap == nullptr || !task_ordered->GetTaskProjection().IsValid())
    return false;

  ap->SetTargetFromRangeRadial(range, radial, task_ordered->GetTaskProjection());
  return true;
}

bool
TaskManager::SetTarget(unsigned index, const GeoPoint &location, bool override_lock)
{
  AATPoint *ap = GetEditableAATPoint(index);
  if (ap == nullptr || !location.IsValid())
    return false;

  ap->SetTarget(location, override_lock);
  return true;
}

bool
TaskManager::TargetLock(unsigned index, bool lock)
{
  AATPoint *ap = GetEditableAATPoint(index);
  if (ap == nullptr)
    return false;

  ap->LockTarget(lock);
  return true;
}

bool
TaskManager::IsTargetLocked(unsigned index) const noexcept
{
  const AATPoint *ap = GetAATPoint(index);
  return ap != nullptr && ap->IsTargetLocked();
}

GeoPoint
TaskManager::GetTargetLocation(unsigned index) const noexcept
{
  const AATPoint *ap = GetAATPoint(index);
  return ap != nullptr ? ap->GetTargetLocation() : GeoPoint::Invalid();
}
