#include "Task/Solvers/TaskMacCready.hpp"
#include "Task/Solvers/TaskSolution.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

#include <algorithm>

const OrderedTaskPoint *
TaskMacCready::GetFirstOrdered(int type) const noexcept
{
  if (count == 0 || static_cast<int>(points[0]->GetType()) != type)
    return nullptr;
  return static_cast<const OrderedTaskPoint *>(points[0]);
}

GlideResult
TaskMacCready::GlideSolution(const AircraftState &aircraft)
{
  GlideResult total;
  total.Reset();
  if (!IsSolvable())
    return total;

  const double h0 = GetMinHeight(aircraft);
  AircraftState state = GetAircraftStart(aircraft);

  for (unsigned i = 0; i < count; ++i) {
    const double min_h = std::max(points[i]->GetElevation(), h0);
    const GlideResult r = SolvePoint(*points[i], i, state, min_h);
    leg_solutions[i] = r;
    if (i == 0)
      total = r;
    else
      total.Add(r);

    /* short of height, the glider is taken to have climbed to the minimum */
    state.altitude = r.altitude_difference > 0 ? min_h + r.altitude_difference : min_h;
  }

  leg_solutions[std::min(active_index, count - 1)].CalcCruiseBearing();
  total.CalcCruiseBearing();
  return total;
}

GlideResult
TaskMacCready::GlideSink(const AircraftState &aircraft, double sink_rate)
{
  GlideResult first;
  first.Reset();
  if (!IsSolvable())
    return first;

  AircraftState state = aircraft;
  double least = 0;
  for (unsigned i = 0; i < count; ++i) {
    const GlideResult r =
      TaskSolution::GlideSolutionSink(*points[i], state, settings, polar, sink_rate);
    if (i == 0) {
      first = r;
      least = r.altitude_difference;
    } else {
      least = std::min(least, r.altitude_difference);
    }
    state.altitude -= r.height_glide;
  }

  first.altitude_difference = least;
  return first;
}

GlideResult
TaskMacCreadyTotal::SolvePoint(const TaskPoint &point, unsigned, const AircraftState &state,
                               double min_height) const noexcept
{
  return TaskSolution::GlideSolutionPlanned(static_cast<const OrderedTaskPoint &>(point),
                                            state, settings, polar, min_height);
}

AircraftState
TaskMacCreadyTotal::GetAircraftStart(const AircraftState &aircraft) const noexcept
{
  const OrderedTaskPoint *start = GetFirstOrdered(int(TaskPointType::Start));
  if (start != nullptr && start->HasEntered())
    return start->GetScoredState();

  AircraftState state = aircraft;
  if (!state.location.IsValid() && count > 0)
    state.location = points[0]->GetLocation();
  return state;
}

bool
TaskMacCreadyRemaining::StartsAtStart() const noexcept
{
  if (from_aircraft)
    return false;
  const OrderedTaskPoint *start = GetFirstOrdered(int(TaskPointType::Start));
  return start != nullptr && !start->HasEntered();
}

GlideResult
TaskMacCreadyRemaining::SolvePoint(const TaskPoint &point, unsigned index,
                                   const AircraftState &state,
                                   double min_height) const noexcept
{
  if (index == 0 && StartsAtStart()) {
    /* the solution begins at the start itself: the leg to it is empty */
    const GeoVector empty(0, point.GetVectorRemaining(state.location).bearing);
    const GlideState gs(empty, std::max(point.GetElevation(), min_height), state.altitude,
                        state.wind);
    return MacCreadySolve(settings, polar, gs);
  }

  return TaskSolution::GlideSolutionRemaining(point, state, settings, polar, min_height);
}

AircraftState
TaskMacCreadyRemaining::GetAircraftStart(const AircraftState &aircraft) const noexcept
{
  AircraftState state = aircraft;
  if (StartsAtStart())
    state.altitude = points[0]->GetElevation();
  return state;
}

bool
TaskMacCreadyRemaining::SetRange(double range, bool force, const GeoPoint &location) noexcept
{
  bool accepted = false;
  for (unsigned i = 0; i < count; ++i)
    if (points[i]->GetType() == TaskPointType::Aat)
      accepted |= static_cast<AATPoint *>(points[i])->SetRange(range, force);

  if (!accepted && !force) {
    for (unsigned i = 0; i < count; ++i) {
      if (points[i]->GetType() == TaskPointType::Aat &&
          static_cast<AATPoint *>(points[i])->SetRange(range, true)) {
        accepted = true;
        break;
      }
    }
  }

  ScanRemaining(location);
  return accepted;
}

void
TaskMacCreadyRemaining::ScanRemaining(const GeoPoint &location) noexcept
{
  for (unsigned i = 0; i < count; ++i)
    if (points[i]->GetType() != TaskPointType::Unordered)
      static_cast<OrderedTaskPoint *>(points[i])->ScanDistanceRemaining(location);
}

bool
TaskMacCreadyRemaining::HasMovableTargets() const noexcept
{
  for (unsigned i = 0; i < count; ++i)
    if (points[i]->GetType() == TaskPointType::Aat &&
        !static_cast<const AATPoint *>(points[i])->IsTargetLocked())
      return true;
  return false;
}

double
TaskMacCreadyTravelled::GetStartTime() const noexcept
{
  if (count == 0 || too_many || points[0]->GetType() == TaskPointType::Unordered)
    return -1;
  const auto *start = static_cast<const OrderedTaskPoint *>(points[0]);
  return start->HasEntered() ? start->GetEnteredState().time : -1;
}

GlideResult
TaskMacCreadyTravelled::SolvePoint(const TaskPoint &point, unsigned,
                                   const AircraftState &state,
                                   double min_height) const noexcept
{
  return TaskSolution::GlideSolutionTravelled(static_cast<const OrderedTaskPoint &>(point),
                                              state, settings, polar, min_height);
}

AircraftState
TaskMacCreadyTravelled::GetAircraftStart(const AircraftState &aircraft) const noexcept
{
  const OrderedTaskPoint *start = GetFirstOrdered(int(TaskPointType::Start));
  if (start != nullptr && start->HasEntered() && start->GetExitedState().location.IsValid())
    return start->GetExitedState();
  return aircraft;
}
