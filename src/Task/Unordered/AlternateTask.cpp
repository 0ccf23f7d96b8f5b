#include "Task/Unordered/AlternateTask.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "Task/Points/DoubleDistance.hpp"

#include <algorithm>

AlternateTask::AlternateTask(const TaskBehaviour &behaviour, const Waypoints &waypoints)
  : AbortTask(behaviour, waypoints)
{
  alternates.reserve(64);
  diverts.reserve(kMaxPoints);
}

void
AlternateTask::Clear()
{
  AbortTask::Clear();
  alternates.clear();
}

void
AlternateTask::Reset()
{
  AbortTask::Reset();
  destination = GeoPoint::Invalid();
}

void
AlternateTask::ClientUpdate(const AircraftState &state, bool)
{
  if (!destination.IsValid())
    return;

  const double direct = state.location.EllipsoidDistance(destination);

  diverts.clear();
  for (const auto &p : task_points) {
    const WaypointPtr &wp = p.point.GetWaypointPtr();
    diverts.push_back({wp, p.solution,
                       direct - DoubleDistance(state.location, wp->location, destination),
                       unsigned(diverts.size())});
  }

  /* the smallest detour first; equal ones in the order of the abort list
     (std::stable_sort would allocate on every fix) */
  std::sort(diverts.begin(), diverts.end(), [](const Divert &a, const Divert &b) {
    return a.delta != b.delta ? a.delta > b.delta : a.order < b.order;
  });

  const std::size_t n = std::min<std::size_t>(kMaxAlternatesPerPass, diverts.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Divert &d = diverts[i];
    const bool listed = std::any_of(alternates.begin(), alternates.end(),
                                    [&d](const AlternatePoint &a) {
                                      return a.waypoint->id == d.waypoint->id;
                                    });
    if (!listed)
      alternates.emplace_back(d.waypoint, d.solution);
  }
}
