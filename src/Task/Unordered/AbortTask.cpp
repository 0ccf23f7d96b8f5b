#include "Task/Unordered/AbortTask.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Task/Route/AbortIntersectionTest.hpp"
#include "Task/Route/RoutePoint.hpp"
#include "Task/Solvers/TaskSolution.hpp"

#include <algorithm>

namespace {

/** Room for the usual number of landables in range; more are kept all the same. */
constexpr std::size_t kCandidateReserve = 128;

constexpr std::size_t kPointReserve = 32;

} // namespace

AbortTask::AbortTask(const TaskBehaviour &behaviour, const Waypoints &_waypoints)
  : UnorderedTask(TaskType::Abort, behaviour), waypoints(_waypoints)
{
  task_points.reserve(kPointReserve);
  candidates.reserve(kCandidateReserve);
  accepted.reserve(kCandidateReserve);
}

AbortTask::~AbortTask() = default;

double
AbortTask::GetAbortRange(const AircraftState &state, const GlidePolar &polar) noexcept
{
  return std::clamp(state.altitude * polar.GetBestLD(), kMinRange, kMaxRange);
}

void
AbortTask::Clear()
{
  task_points.clear();
  reachable_landable = false;
}

void
AbortTask::SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept
{
  UnorderedTask::SetTaskBehaviour(behaviour);
  for (auto &p : task_points)
    p.point.SetTaskBehaviour(task_behaviour);
}

void
AbortTask::SetActiveTaskPoint(unsigned index) noexcept
{
  if (index == active_task_point || index >= task_points.size())
    return;

  active_task_point = index;
  active_waypoint = task_points[index].point.GetWaypoint().id;
  stats.start.Reset();
  SetForceFullUpdate();
}

TaskWaypoint *
AbortTask::GetActiveTaskPoint() const noexcept
{
  if (active_task_point >= task_points.size())
    return nullptr;
  /* the interface hands out a mutable point from a const task */
  return const_cast<UnorderedTaskPoint *>(&task_points[active_task_point].point);
}

bool
AbortTask::IsValidTaskPoint(int offset) const noexcept
{
  const long index = long(active_task_point) + offset;
  return index >= 0 && index < long(task_points.size());
}

void
AbortTask::Reset()
{
  Clear();
  active_task_point = 0;
  UnorderedTask::Reset();
}

void
AbortTask::AcceptTaskPointVisitor(TaskPointConstVisitor &visitor) const
{
  for (const auto &p : task_points)
    visitor.Visit(p.point);
}

void
AbortTask::ClientUpdate(const AircraftState &, bool)
{
}

void
AbortTask::CollectCandidates(const AircraftState &state, const GlidePolar &polar)
{
  candidates.clear();

  GlideResult unsolved;
  unsolved.Reset();

  waypoints.VisitWithinRange(state.location, GetAbortRange(state, polar),
                             [this, &unsolved](const WaypointPtr &wp) {
                               if (wp->IsLandable())
                                 candidates.push_back({wp, unsolved, false});
                             });
}

void
AbortTask::Solve(Candidate &candidate, const AircraftState &state,
                 const GlidePolar &polar) const
{
  if (candidate.solved)
    return;

  candidate.solved = true;
  if (!candidate.waypoint->HasElevation()) {
    candidate.solution.Reset();
    return;
  }

  const UnorderedTaskPoint tp(candidate.waypoint, task_behaviour);
  candidate.solution =
    TaskSolution::GlideSolutionRemaining(tp, state, task_behaviour.glide, polar);
}

bool
AbortTask::FillPass(const AircraftState &state, const GlidePolar &polar, bool airfields_only,
                    bool final_glide, unsigned previous_active)
{
  if (task_points.size() >= kMaxPoints || candidates.empty())
    return false;

  accepted.clear();
  bool found_final_glide = false;

  for (Candidate &c : candidates) {
    if (airfields_only && !c.waypoint->IsAirport())
      continue;

    Solve(c, state, polar);

    if (final_glide) {
      if (!c.solution.IsFinalGlide())
        continue;

      if (intersection_test != nullptr) {
        const double arrival =
          c.waypoint->GetElevationOr0() + task_behaviour.safety_height_arrival;
        if (intersection_test->Intersects(AGeoPoint(c.waypoint->location, arrival)))
          continue;
      }

      found_final_glide = true;
      accepted.push_back({&c, -c.solution.altitude_difference});
    } else {
      if (!c.solution.IsOk())
        continue;
      accepted.push_back({&c, c.solution.time_elapsed + c.solution.time_virtual});
    }
  }

  /* equal keys keep the order of the search; std::stable_sort would
     allocate a buffer on every fix */
  std::sort(accepted.begin(), accepted.end(), [](const Accepted &a, const Accepted &b) {
    return a.sort_key != b.sort_key ? a.sort_key < b.sort_key : a.candidate < b.candidate;
  });

  for (const Accepted &a : accepted) {
    Candidate &c = *a.candidate;
    if (task_points.size() < kMaxPoints) {
      if (previous_active != 0 && c.waypoint->id == previous_active)
        active_task_point = unsigned(task_points.size());
      task_points.emplace_back(UnorderedTaskPoint(c.waypoint, task_behaviour), c.solution);
    }
    /* accepted candidates leave the list even when there is no room for them */
    c.waypoint = nullptr;
  }

  if (!accepted.empty())
    std::erase_if(candidates, [](const Candidate &c) { return c.waypoint == nullptr; });

  return found_final_glide;
}

bool
AbortTask::UpdateSample(const AircraftState &state, const GlidePolar &glide_polar, bool)
{
  Clear();

  unsigned previous_active = 0;
  if (is_active)
    previous_active = active_waypoint;
  else
    active_waypoint = 0;

  active_task_point = 0;

  if (glide_polar.IsValid()) {
    CollectCandidates(state, glide_polar);

    if (!candidates.empty()) {
      reachable_landable |= FillPass(state, glide_polar, true, true, previous_active);
      ClientUpdate(state, true);
      reachable_landable |= FillPass(state, glide_polar, false, true, previous_active);
      ClientUpdate(state, true);
      FillPass(state, glide_polar, false, false, previous_active);
      ClientUpdate(state, false);
    }

    /* no references into the database beyond this fix */
    candidates.clear();
  }

  if (task_points.empty())
    return false;

  active_waypoint = task_points[active_task_point].point.GetWaypoint().id;
  if (is_active && active_waypoint != previous_active) {
    stats.start.Reset();
    SetForceFullUpdate();
    return true;
  }

  return false;
}
