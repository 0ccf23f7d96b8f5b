#include "Task/Ordered/OrderedTask.hpp"

#include "Foundation/Geo/FlatBoundingBox.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/Factory/Create.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/Search/TaskDijkstra.hpp"
#include "Task/TaskEvents.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

/** FAI finish: no lower than the start less this, metres. */
constexpr double kFaiFinishHeightLoss = 1000;

FlatBoundingBox
BoxAround(const FlatProjection &projection, const GeoPoint &location) noexcept
{
  FlatBoundingBox box(projection.ProjectInteger(location));
  box.Grow(1);
  return box;
}

} // namespace

OrderedTask::OrderedTask(const TaskBehaviour &behaviour)
  : AbstractTask(TaskType::Ordered, behaviour),
    factory_mode(behaviour.task_type_default),
    ordered_settings(behaviour.ordered_defaults)
{
  active_factory = CreateTaskFactory(factory_mode, *this, task_behaviour);
  active_factory->UpdateOrderedTaskSettings(ordered_settings);
}

OrderedTask::~OrderedTask()
{
  taskpoint_start = nullptr;
  taskpoint_finish = nullptr;
  task_points.clear();
  optional_start_points.clear();
}

/* points */

OrderedTaskPoint *
OrderedTask::GetPoint(unsigned index) noexcept
{
  assert(index < task_points.size());
  return index < task_points.size() ? task_points[index].get() : nullptr;
}

const OrderedTaskPoint *
OrderedTask::GetPoint(unsigned index) const noexcept
{
  assert(index < task_points.size());
  return index < task_points.size() ? task_points[index].get() : nullptr;
}

const OrderedTaskPoint *
OrderedTask::GetOptionalStartPoint(unsigned index) const noexcept
{
  return index < optional_start_points.size() ? optional_start_points[index].get() : nullptr;
}

bool
OrderedTask::HasTargets() const noexcept
{
  return std::any_of(task_points.begin(), task_points.end(),
                     [](const auto &p) { return p->GetType() == TaskPointType::Aat; });
}

/* editing */

std::unique_ptr<OrderedTaskPoint>
OrderedTask::ClonePoint(const OrderedTaskPoint &point, WaypointPtr waypoint) const
{
  return point.Clone(task_behaviour, ordered_settings, std::move(waypoint));
}

void
OrderedTask::SetNeighbours(unsigned index) noexcept
{
  if (index >= task_points.size())
    return;

  max_total_dirty = true;

  OrderedTaskPoint *previous = index > 0 ? task_points[index - 1].get() : nullptr;
  OrderedTaskPoint *next = index + 1 < task_points.size() ? task_points[index + 1].get() : nullptr;
  task_points[index]->SetNeighbours(previous, next);

  if (index == 0)
    for (auto &start : optional_start_points)
      start->SetNeighbours(previous, next);
}

void
OrderedTask::UpdateStartFinish() noexcept
{
  /* kept in step with every edit so that they never point at a removed point */
  taskpoint_start = !task_points.empty() && task_points.front()->GetType() == TaskPointType::Start
    ? static_cast<StartPoint *>(task_points.front().get())
    : nullptr;
  taskpoint_finish = task_points.size() >= 2 &&
      task_points.back()->GetType() == TaskPointType::Finish
    ? static_cast<FinishPoint *>(task_points.back().get())
    : nullptr;
}

bool
OrderedTask::Append(const OrderedTaskPoint &point)
{
  if (!task_points.empty() && (point.GetType() == TaskPointType::Start ||
                               task_points.back()->GetType() == TaskPointType::Finish))
    return false;

  task_points.push_back(ClonePoint(point));
  const unsigned n = TaskSize();
  if (n == 1)
    last_min_location = task_points.back()->GetLocation();
  else
    SetNeighbours(n - 2);
  SetNeighbours(n - 1);
  UpdateStartFinish();
  return true;
}

bool
OrderedTask::Insert(const OrderedTaskPoint &point, unsigned position)
{
  if (position >= task_points.size())
    return Append(point);

  const TaskPointType type = point.GetType();
  if (position > 0 && (type == TaskPointType::Start || type == TaskPointType::Finish))
    return false;
  if (position > 0 && task_points[position - 1]->GetType() == TaskPointType::Finish)
    return false;
  if (position == 0 && type == TaskPointType::Finish)
    return false;
  if (task_points[position]->GetType() == TaskPointType::Start)
    return false;

  if (active_task_point >= position)
    ++active_task_point;

  task_points.insert(task_points.begin() + position, ClonePoint(point));

  if (position > 0)
    SetNeighbours(position - 1);
  SetNeighbours(position);
  SetNeighbours(position + 1);
  UpdateStartFinish();
  return true;
}

bool
OrderedTask::Replace(const OrderedTaskPoint &point, unsigned position)
{
  if (position >= task_points.size())
    return false;

  if (task_points[position]->Equals(point))
    return true;

  const TaskPointType type = point.GetType();
  if (position > 0 && type == TaskPointType::Start)
    return false;
  if (position + 1 != task_points.size() && type == TaskPointType::Finish)
    return false;

  task_points[position] = ClonePoint(point);

  if (position > 0)
    SetNeighbours(position - 1);
  SetNeighbours(position);
  SetNeighbours(position + 1);
  UpdateStartFinish();
  return true;
}

bool
OrderedTask::Remove(unsigned position)
{
  if (position >= task_points.size())
    return false;

  if (active_task_point > position ||
      (active_task_point > 0 && active_task_point + 1 == task_points.size()))
    --active_task_point;

  task_points.erase(task_points.begin() + position);

  SetNeighbours(position);
  if (position > 0)
    SetNeighbours(position - 1);
  UpdateStartFinish();
  return true;
}

bool
OrderedTask::Relocate(unsigned position, WaypointPtr waypoint)
{
  if (position >= task_points.size() || waypoint == nullptr)
    return false;

  const auto moved = ClonePoint(*task_points[position], std::move(waypoint));
  return Replace(*moved, position);
}

bool
OrderedTask::AppendOptionalStart(const OrderedTaskPoint &point)
{
  optional_start_points.push_back(ClonePoint(point));
  if (task_points.size() > 1)
    SetNeighbours(0);
  return true;
}

bool
OrderedTask::RemoveOptionalStart(unsigned position)
{
  if (position >= optional_start_points.size())
    return false;

  optional_start_points.erase(optional_start_points.begin() + position);
  if (task_points.size() > 1)
    SetNeighbours(0);
  return true;
}

bool
OrderedTask::ReplaceOptionalStart(const OrderedTaskPoint &point, unsigned position)
{
  if (position >= optional_start_points.size())
    return false;

  if (optional_start_points[position]->Equals(point))
    return true;

  optional_start_points[position] = ClonePoint(point);
  SetNeighbours(0);
  return true;
}

bool
OrderedTask::RelocateOptionalStart(unsigned position, WaypointPtr waypoint)
{
  if (position >= optional_start_points.size() || waypoint == nullptr)
    return false;

  optional_start_points[position] =
    ClonePoint(*optional_start_points[position], std::move(waypoint));
  /* the zone must face the first leg from its new place, or starts are
     detected against a sector that points the old way */
  SetNeighbours(0);
  return true;
}

void
OrderedTask::SelectOptionalStart(unsigned position)
{
  if (position >= optional_start_points.size() || task_points.empty())
    return;

  auto chosen = std::move(optional_start_points[position]);
  optional_start_points.erase(optional_start_points.begin() + position);
  optional_start_points.push_back(std::move(task_points.front()));
  task_points.front() = std::move(chosen);

  SetNeighbours(0);
  if (task_points.size() > 1)
    SetNeighbours(1);

  UpdateGeometry();
}

void
OrderedTask::Clear()
{
  taskpoint_start = nullptr;
  taskpoint_finish = nullptr;
  task_points.clear();
  optional_start_points.clear();
  active_task_point = 0;
  SetForceFullUpdate();
  name.clear();
  Reset();
  ordered_settings = task_behaviour.ordered_defaults;
  active_factory->UpdateOrderedTaskSettings(ordered_settings);
}

/* type and settings */

void
OrderedTask::SetFactory(TaskFactoryType type)
{
  if (type == factory_mode)
    return;

  if (type != TaskFactoryType::Mixed)
    Reset();

  factory_mode = type;
  active_factory = CreateTaskFactory(type, *this, task_behaviour);
  active_factory->UpdateOrderedTaskSettings(ordered_settings);
  PropagateOrderedTaskSettings();
}

const TaskFactoryConstraints &
OrderedTask::GetFactoryConstraints() const noexcept
{
  return active_factory->GetConstraints();
}

void
OrderedTask::PropagateOrderedTaskSettings()
{
  for (auto &p : task_points)
    p->SetOrderedTaskSettings(ordered_settings);
  for (auto &p : optional_start_points)
    p->SetOrderedTaskSettings(ordered_settings);
}

void
OrderedTask::SetOrderedTaskSettings(const OrderedTaskSettings &settings)
{
  ordered_settings = settings;
  PropagateOrderedTaskSettings();
}

void
OrderedTask::SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept
{
  AbstractTask::SetTaskBehaviour(behaviour);
  for (auto &p : task_points)
    p->SetTaskBehaviour(task_behaviour);
  for (auto &p : optional_start_points)
    p->SetTaskBehaviour(task_behaviour);
}

void
OrderedTask::SetName(std::string_view _name)
{
  if (_name.size() > kMaxNameLength) {
    std::size_t n = kMaxNameLength;
    /* never cut a UTF-8 sequence */
    while (n > 0 && (static_cast<unsigned char>(_name[n]) & 0xc0) == 0x80)
      --n;
    _name = _name.substr(0, n);
  }
  name.assign(_name);
}

/* geometry */

void
OrderedTask::UpdateStatsGeometry()
{
  UpdateStartFinish();

  if (task_points.empty()) {
    stats.bounds.SetInvalid();
  } else {
    GeoBounds bounds(task_points.front()->GetLocation());
    for (const auto &p : task_points)
      p->ScanBounds(bounds);
    for (const auto &p : optional_start_points)
      p->ScanBounds(bounds);
    stats.bounds = bounds;
  }

  stats.task_valid = !IsError(CheckTask());
  stats.has_targets = stats.task_valid && HasTargets();
  stats.is_mat = factory_mode == TaskFactoryType::Mat;
  stats.has_optional_starts = stats.task_valid && !optional_start_points.empty();
}

void
OrderedTask::UpdateGeometry()
{
  UpdateStatsGeometry();
  if (task_points.empty())
    return;

  UpdateActiveStates();

  task_projection = FlatProjection(stats.bounds.GetCenter());
  max_total_dirty = true;

  for (auto &p : task_points)
    p->UpdateOZ(task_projection);
  for (auto &p : optional_start_points)
    p->UpdateOZ(task_projection);

  if (!task_points.front()->HasEntered())
    UpdateStatsDistances(GeoPoint::Invalid(), true, stats.task_finished);

  SetForceFullUpdate();
}

void
OrderedTask::UpdateActiveStates() noexcept
{
  using State = OrderedTaskPoint::ActiveState;

  State previous = State::BeforeActive;
  for (std::size_t i = 0; i < task_points.size(); ++i) {
    State state;
    if (i == active_task_point)
      state = State::CurrentActive;
    else if (i > 0 && previous != State::BeforeActive)
      state = State::AfterActive;
    else
      state = State::BeforeActive;

    task_points[i]->SetActiveState(state);
    task_points[i]->SetPast(state == State::BeforeActive);
    previous = state;
  }
}

/* TaskInterface: points and progress */

void
OrderedTask::SetActiveTaskPoint(unsigned index) noexcept
{
  if (index >= task_points.size() || index == active_task_point)
    return;

  task_advance.SetArmed(false);
  active_task_point = index;
  SetForceFullUpdate();
}

TaskWaypoint *
OrderedTask::GetActiveTaskPoint() const noexcept
{
  return active_task_point < task_points.size() ? task_points[active_task_point].get()
                                                : nullptr;
}

bool
OrderedTask::IsValidTaskPoint(int offset) const noexcept
{
  const long index = long(active_task_point) + offset;
  return index >= 0 && index < long(task_points.size());
}

bool
OrderedTask::TaskStarted(bool soft) const noexcept
{
  if (taskpoint_start == nullptr)
    return false;
  return taskpoint_start->HasExited() || (soft && active_task_point > 0);
}

TaskValidationErrorSet
OrderedTask::CheckTask() const noexcept
{
  return active_factory->Validate();
}

bool
OrderedTask::IsScored() const noexcept
{
  return GetFactoryConstraints().is_scored;
}

void
OrderedTask::AcceptTaskPointVisitor(TaskPointConstVisitor &visitor) const
{
  for (const auto &p : task_points)
    visitor.Visit(*p);
}

void
OrderedTask::Reset()
{
  for (auto &p : task_points)
    p->Reset();
  for (auto &p : optional_start_points)
    p->Reset();

  AbstractTask::Reset();
  stats.task_finished = false;
  stats.start.Reset();
  task_advance.Clear();
  SetActiveTaskPoint(0);
  active_task_point = 0;
  UpdateStatsGeometry();
}

double
OrderedTask::ScanTotalStartTime() noexcept
{
  if (task_points.empty())
    return -1;
  return task_points.front()->GetScoredState().time;
}

double
OrderedTask::ScanLegStartTime() noexcept
{
  if (active_task_point == 0 || active_task_point > task_points.size())
    return -1;
  return task_points[active_task_point - 1]->GetScoredState().time;
}

/* per fix */

bool
OrderedTask::Update(const AircraftState &state, const AircraftState &state_last,
                    const GlidePolar &glide_polar)
{
  if (state.location.IsValid() && !task_points.empty()) {
    if (active_task_point == 0 && taskpoint_start != nullptr)
      taskpoint_start->UpdateBoundaryNearest(state.location);
    if (active_task_point + 1 == task_points.size() && taskpoint_finish != nullptr)
      taskpoint_finish->UpdateBoundaryNearest(state.location);
  }

  return AbstractTask::Update(state, state_last, glide_polar);
}

bool
OrderedTask::UpdateSample(const AircraftState &state, const GlidePolar &, bool)
{
  stats.inside_oz = active_task_point < task_points.size() &&
    task_points[active_task_point]->IsInSector(state);
  return true;
}

void
OrderedTask::UpdateStartTransition(const AircraftState &state, OrderedTaskPoint &start)
{
  if (active_task_point == 0) {
    if (taskpoint_start != nullptr && task_points.size() > 1)
      taskpoint_start->FindBestStart(state, task_points[1]->GetLocation());
  } else if (!start.HasExited() && !start.IsInSector(state)) {
    start.Reset();
  }
}

bool
OrderedTask::CheckTransitionPoint(OrderedTaskPoint &point, const AircraftState &state,
                                  const AircraftState &state_last,
                                  const FlatBoundingBox &bb_now,
                                  const FlatBoundingBox &bb_last, bool &transition_enter,
                                  bool &transition_exit, bool is_start)
{
  const bool nearby = point.BoundingBoxOverlaps(bb_now) || point.BoundingBoxOverlaps(bb_last);

  if (nearby) {
    if (point.TransitionEnter(state, state_last)) {
      transition_enter = true;
      if (task_events != nullptr)
        task_events->EnterTransition(point);
    }

    if (point.TransitionExit(state, state_last, task_projection)) {
      transition_exit = true;
      if (task_events != nullptr)
        task_events->ExitTransition(point);
    }
  }

  if (is_start)
    UpdateStartTransition(state, point);

  return nearby ? point.UpdateSampleNear(state, task_projection)
                : point.UpdateSampleFar(state, task_projection);
}

bool
OrderedTask::CheckTransitionOptionalStart(const AircraftState &state,
                                          const AircraftState &state_last,
                                          const FlatBoundingBox &bb_now,
                                          const FlatBoundingBox &bb_last,
                                          bool &transition_enter, bool &transition_exit)
{
  bool changed = false;
  for (unsigned i = 0; i < optional_start_points.size(); ++i) {
    changed |= CheckTransitionPoint(*optional_start_points[i], state, state_last, bb_now,
                                    bb_last, transition_enter, transition_exit, true);
    if (transition_enter || transition_exit) {
      SelectOptionalStart(i);
      break;
    }
  }
  return changed;
}

void
OrderedTask::UpdateStartStats() noexcept
{
  const AircraftState &exit = taskpoint_start->GetExitedState();
  stats.start.time = exit.time;

  const bool window_set = pev_start_open != -1 || pev_start_close != -1;
  if (window_set && exit.time >= 0) {
    stats.start.has_start_window = true;
    stats.start.window_delay = int(std::lround(exit.time - pev_start_open));
  } else {
    stats.start.has_start_window = false;
    stats.start.window_delay = 0;
  }

  if (taskpoint_finish != nullptr)
    taskpoint_finish->SetFaiFinishHeight(std::max(0., exit.altitude - kFaiFinishHeightLoss));
}

bool
OrderedTask::CheckTransitions(const AircraftState &state, const AircraftState &state_last)
{
  if (taskpoint_start == nullptr)
    return false;

  UpdateActiveStates();

  /* zones and boxes exist only once the editor updated the geometry */
  if (!state.flying || task_points.empty() || !task_projection.IsValid())
    return false;

  const FlatBoundingBox bb_now = BoxAround(task_projection, state.location);
  const FlatBoundingBox bb_last = BoxAround(task_projection, state_last.location);

  const bool last_finished = stats.task_finished;
  const double last_start_time = stats.start.time;

  const unsigned n = TaskSize();
  const unsigned first = active_task_point > 0 ? active_task_point - 1 : 0;
  const unsigned last = std::min(active_task_point, n - 1);

  bool full_update = false;

  for (unsigned i = first; i <= last; ++i) {
    bool transition_enter = false, transition_exit = false;

    if (i == 0)
      full_update |= CheckTransitionOptionalStart(state, state_last, bb_now, bb_last,
                                                  transition_enter, transition_exit);

    const bool changed = CheckTransitionPoint(*task_points[i], state, state_last, bb_now,
                                              bb_last, transition_enter, transition_exit,
                                              i == 0);

    if (i != active_task_point) {
      full_update |= changed;
      continue;
    }

    const bool last_request_armed = task_advance.NeedToArm();
    if (task_advance.CheckReadyToAdvance(*task_points[i], state, transition_enter,
                                         transition_exit)) {
      task_advance.SetArmed(false);
      if (i + 1 < n) {
        ++i;
        SetActiveTaskPoint(i);
        UpdateActiveStates();
        if (task_events != nullptr)
          task_events->ActiveAdvanced(*task_points[i], i);
        /* the newly active point is checked from the next fix on */
        full_update = true;
      } else {
        full_update |= changed;
      }
    } else {
      if (!last_request_armed && task_advance.NeedToArm() && task_events != nullptr)
        task_events->RequestArm(*task_points[i]);
      full_update |= changed;
    }
  }

  stats.need_to_arm = task_advance.NeedToArm();
  UpdateActiveStates();
  stats.task_finished = taskpoint_finish != nullptr && taskpoint_finish->HasEntered();

  if (TaskStarted())
    UpdateStartStats();

  if (task_events != nullptr) {
    if (stats.start.time > last_start_time)
      task_events->TaskStart();
    if (stats.task_finished && !last_finished)
      task_events->TaskFinish();
  }

  return full_update;
}

void
OrderedTask::RelinkWaypoints(Waypoints &waypoints)
{
  for (unsigned i = 0; i < task_points.size(); ++i) {
    Waypoint copy = task_points[i]->GetWaypoint();
    WaypointPtr linked = waypoints.CheckExistsOrAppend(std::move(copy));
    const auto moved = ClonePoint(*task_points[i], std::move(linked));
    Replace(*moved, i);
  }

  for (unsigned i = 0; i < optional_start_points.size(); ++i) {
    Waypoint copy = optional_start_points[i]->GetWaypoint();
    WaypointPtr linked = waypoints.CheckExistsOrAppend(std::move(copy));
    const auto moved = ClonePoint(*optional_start_points[i], std::move(linked));
    ReplaceOptionalStart(*moved, i);
  }
}
