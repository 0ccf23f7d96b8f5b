/* The ordered task's distances, searches, glide solutions and solvers. */

#include "Task/Ordered/OrderedTask.hpp"

#include "Foundation/Geo/Geodesy.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/Search/TaskDijkstra.hpp"
#include "Task/Solvers/TaskBestMc.hpp"
#include "Task/Solvers/TaskGlideRequired.hpp"
#include "Task/Solvers/TaskMacCready.hpp"
#include "Task/Solvers/TaskMinTarget.hpp"
#include "Task/Solvers/TaskOptTarget.hpp"
#include "Task/Solvers/TaskSolveTravelled.hpp"

#include <algorithm>
#include <cmath>

namespace {

/** The minimum search is skipped while the aircraft moved less than this, flat units. */
constexpr int kMinSearchMinimumMove = 2;

/** ...or while its distance to the active waypoint changed by less than 5 % beyond this, metres. */
constexpr unsigned kMinSearchNearDistance = 1999;

constexpr bool
IsWithinFivePercent(unsigned a, unsigned b) noexcept
{
  return uint64_t(a) * 20 < uint64_t(b) * 21 && uint64_t(b) * 20 < uint64_t(a) * 21;
}

unsigned
WholeMetres(double distance) noexcept
{
  return distance > 0 ? unsigned(std::floor(std::min(distance, 4e9))) : 0;
}

/**
 * What a point's zone takes off a leg when scoring, only when the point is scored
 * from its waypoint: a point scored from its boundary (or never entered) is scored
 * from a location on its zone already, which must not be shortened again.
 */
double
EffectiveScoreAdjustment(const OrderedTaskPoint &point) noexcept
{
  if (point.IsBoundaryScored() || !point.HasEntered())
    return 0;
  return point.ScoreAdjustment();
}

/** The search point @p radius metres from @p centre toward @p toward. */
SearchPoint
MoveToCylinderEdge(const SearchPoint &centre, const GeoPoint &toward, double radius,
                   const FlatProjection &projection) noexcept
{
  const GeoPoint &c = centre.GetLocation();
  const GeoPoint edge = FindLatitudeLongitude(c, c.EllipsoidBearing(toward), radius);
  return SearchPoint(edge, projection);
}

} // namespace

/* distances */

double
OrderedTask::ScanDistanceNominal() noexcept
{
  if (task_points.empty())
    return 0;

  double d = 0;
  for (const auto &p : task_points)
    d += p->ScanDistanceNominal();

  const double r_start = task_points.front()->GetCylinderRadiusOrMinusOne();
  if (r_start > 0 && r_start < d)
    d -= r_start;

  const double r_finish = task_points.back()->GetCylinderRadiusOrMinusOne();
  if (r_finish > 0 && r_finish < d)
    d -= r_finish;

  return d;
}

double
OrderedTask::ScanDistancePlanned() noexcept
{
  double d = 0;
  for (auto &p : task_points)
    d += p->ScanDistancePlanned();
  return d;
}

double
OrderedTask::ScanDistanceRemaining(const GeoPoint &location) noexcept
{
  double d = 0;
  for (auto &p : task_points)
    d += p->ScanDistanceRemaining(location);
  return d;
}

double
OrderedTask::ScanDistanceTravelled(const GeoPoint &location) noexcept
{
  if (task_points.empty())
    return 0;

  const unsigned last = std::min<unsigned>(active_task_point, TaskSize() - 1);
  for (unsigned i = 0; i <= last; ++i)
    task_points[i]->ScanDistanceTravelled(location);

  /* the statistics update computes the planned and remaining totals first */
  return stats.total.planned.distance - stats.total.remaining.distance;
}

double
OrderedTask::ScanLegScored(unsigned index, const GeoPoint &location) const noexcept
{
  if (index == 0 || index >= task_points.size())
    return 0;

  const OrderedTaskPoint &origin = *task_points[index - 1];
  const OrderedTaskPoint &destination = *task_points[index];
  const double origin_adjustment = EffectiveScoreAdjustment(origin);

  if (index == active_task_point && !destination.HasEntered()) {
    if (!location.IsValid())
      return 0;
    return std::fdim(origin.GetLocationScored().ProjectedDistance(
                       destination.GetLocationScored(), location),
                     origin_adjustment);
  }

  if (index > active_task_point) {
    if (!origin.HasEntered() || !location.IsValid())
      return 0;
    return std::fdim(origin.GetLocationScored().EllipsoidDistance(location),
                     origin_adjustment);
  }

  /* Both ends' zones are deducted: a leg flown from the edge of one cylinder to
     the edge of the next is that much shorter than centre to centre, and the
     figure then goes on smoothly from the active-leg one above when the
     destination's zone is entered. */
  return std::fdim(origin.GetLocationScored().EllipsoidDistance(
                     destination.GetLocationScored()),
                   origin_adjustment + EffectiveScoreAdjustment(destination));
}

double
OrderedTask::ScanDistanceScored(const GeoPoint &location) noexcept
{
  double d = 0;
  for (unsigned i = 1; i < task_points.size(); ++i)
    d += ScanLegScored(i, location);
  return d;
}

void
OrderedTask::ScanDistanceMaxMin(const GeoPoint &location, bool full, double &dmax,
                                double &dmin)
{
  if (full)
    dmax = ScanDistanceMaxProgress();
  dmin = ScanDistanceMin(location, full);
}

TaskDijkstraMax &
OrderedTask::GetDijkstraMax(std::unique_ptr<TaskDijkstraMax> &slot)
{
  if (slot == nullptr)
    slot = std::make_unique<TaskDijkstraMax>();
  return *slot;
}

bool
OrderedTask::RunDijkstraMax(TaskDijkstraMax &dijkstra, bool whole_task)
{
  const unsigned n = TaskSize();
  if (n < 2 || !dijkstra.SetStageCount(n))
    return false;

  const double r_start = task_points.front()->GetCylinderRadiusOrMinusOne();
  const double r_finish = task_points.back()->GetCylinderRadiusOrMinusOne();

  for (unsigned i = 0; i < n; ++i) {
    const OrderedTaskPoint &p = *task_points[i];
    const SearchPointVector *stage;
    if ((i == 0 && r_start > 0) || (i + 1 == n && r_finish > 0))
      /* measured from the cylinder's edge below, toward the chosen neighbour */
      stage = &p.GetNominalPoints();
    else if (whole_task)
      stage = &p.GetBoundaryPoints();
    else if (i > active_task_point)
      stage = &p.GetSearchPoints();
    else if (p.HasSampled() && p.HasEntered() && !p.IsBoundaryScored() &&
             p.GetType() != TaskPointType::Start)
      stage = &p.GetNominalPoints();
    else if (i == active_task_point)
      stage = &p.GetBoundaryPoints();
    else
      stage = &p.GetSearchPoints();
    dijkstra.SetStage(i, *stage);
  }

  if (!dijkstra.DistanceMax())
    return false;

  for (unsigned i = 0; i < n; ++i) {
    SearchPoint solution = dijkstra.GetSolution(i);
    if (i == 0 && r_start > 0)
      solution = MoveToCylinderEdge(solution, dijkstra.GetSolution(1).GetLocation(), r_start,
                                    task_projection);
    else if (i + 1 == n && r_finish > 0)
      solution = MoveToCylinderEdge(solution, dijkstra.GetSolution(n - 2).GetLocation(),
                                    r_finish, task_projection);

    OrderedTaskPoint &p = *task_points[i];
    if (whole_task) {
      p.SetSearchMaxTotal(solution);
    } else {
      p.SetSearchMax(solution);
      if (i <= active_task_point && p.HasSampled())
        p.SetSearchMin(solution);
    }
  }

  return true;
}

double
OrderedTask::ScanDistanceMaxProgress()
{
  if (task_points.empty())
    return 0;

  RunDijkstraMax(GetDijkstraMax(dijkstra_max), false);

  double d = 0;
  for (const auto &p : task_points)
    d += p->ScanDistanceMax();
  return d;
}

double
OrderedTask::ScanDistanceMax()
{
  if (task_points.empty())
    return 0;

  if (max_total_dirty) {
    RunDijkstraMax(GetDijkstraMax(dijkstra_max_total), true);
    max_total_dirty = false;
  }

  double d = 0;
  for (const auto &p : task_points)
    d += p->ScanDistanceMaxTotal();
  return d;
}

double
OrderedTask::ScanDistanceMin(const GeoPoint &location, bool full)
{
  const auto sum = [this] {
    double d = 0;
    for (const auto &p : task_points)
      d += p->ScanDistanceMin();
    return d;
  };

  if (!task_projection.IsValid())
    return sum();

  if (!full) {
    if (!location.IsValid() || !last_min_location.IsValid())
      return sum();

    const FlatGeoPoint now = task_projection.ProjectInteger(location);
    const FlatGeoPoint last = task_projection.ProjectInteger(last_min_location);
    if (now.Distance(last) < uint64_t(kMinSearchMinimumMove))
      return sum();

    const TaskWaypoint *active = GetActiveTaskPoint();
    if (active == nullptr)
      return sum();

    const unsigned d_last = WholeMetres(last_min_location.EllipsoidDistance(active->GetLocation()));
    const unsigned d_now = WholeMetres(location.EllipsoidDistance(active->GetLocation()));
    if (d_last > kMinSearchNearDistance && d_now > kMinSearchNearDistance &&
        IsWithinFivePercent(d_last, d_now))
      return sum();
  }

  const unsigned n = TaskSize();
  if (n >= 2 && active_task_point < n) {
    if (dijkstra_min == nullptr)
      dijkstra_min = std::make_unique<TaskDijkstraMin>();

    const unsigned stages = n - active_task_point;
    if (dijkstra_min->SetStageCount(stages)) {
      for (unsigned i = active_task_point; i < n; ++i)
        dijkstra_min->SetStage(i - active_task_point, task_points[i]->GetSearchPoints());

      if (dijkstra_min->DistanceMin(SearchPoint(location, task_projection)))
        for (unsigned i = active_task_point; i < n; ++i)
          task_points[i]->SetSearchMin(dijkstra_min->GetSolution(i - active_task_point));
    }
  }

  last_min_location = location;
  return sum();
}

/* glide solutions */

void
OrderedTask::GlideSolutionRemaining(const AircraftState &state, const GlidePolar &glide_polar,
                                    GlideResult &total, GlideResult &leg)
{
  if (!state.location.IsValid() || active_task_point >= task_points.size()) {
    total.Reset();
    leg.Reset();
    return;
  }

  TaskMacCreadyRemaining tm(task_points.begin() + active_task_point, task_points.end(),
                            task_behaviour.glide, glide_polar);
  total = tm.GlideSolution(state);
  leg = tm.GetActiveSolution();
}

void
OrderedTask::GlideSolutionTravelled(const AircraftState &state, const GlidePolar &glide_polar,
                                    GlideResult &total, GlideResult &leg)
{
  if (!state.location.IsValid() || task_points.empty()) {
    total.Reset();
    leg.Reset();
    return;
  }

  const unsigned last = std::min<unsigned>(active_task_point, TaskSize() - 1);
  TaskMacCreadyTravelled tm(task_points.begin(), task_points.begin() + last + 1, last,
                            task_behaviour.glide, glide_polar);
  total = tm.GlideSolution(state);
  leg = tm.GetActiveSolution();
}

void
OrderedTask::GlideSolutionPlanned(const AircraftState &state, const GlidePolar &glide_polar,
                                  GlideResult &total, GlideResult &leg,
                                  double &total_remaining_effective,
                                  double &leg_remaining_effective,
                                  const GlideResult &solution_remaining_total,
                                  const GlideResult &solution_remaining_leg)
{
  if (task_points.empty()) {
    total.Reset();
    leg.Reset();
    total_remaining_effective = -1;
    leg_remaining_effective = -1;
    return;
  }

  TaskMacCreadyTotal tm(task_points.begin(), task_points.end(), active_task_point,
                        task_behaviour.glide, glide_polar);
  total = tm.GlideSolution(state);
  leg = tm.GetActiveSolution();

  const unsigned n = tm.GetPointCount();

  if (!solution_remaining_total.IsOk() || n == 0) {
    total_remaining_effective = -1;
  } else {
    /* the planned legs that the remaining time covers, from the end backwards */
    const double t_remaining = solution_remaining_total.time_elapsed;
    double t = 0, d = 0;
    for (unsigned i = n; i-- > 0;) {
      const double leg_distance = std::max(0., task_points[i]->GetPlannedVector().distance);
      const double leg_time = tm.GetLegSolution(i).time_elapsed;
      if (t + leg_time >= t_remaining) {
        if (leg_time > 0)
          d += leg_distance * (t_remaining - t) / leg_time;
        break;
      }
      t += leg_time;
      d += leg_distance;
    }
    total_remaining_effective = d;
  }

  if (!solution_remaining_leg.IsOk() || active_task_point >= n) {
    leg_remaining_effective = -1;
  } else {
    const double leg_time = tm.GetLegSolution(active_task_point).time_elapsed;
    const double leg_distance =
      std::max(0., task_points[active_task_point]->GetPlannedVector().distance);
    leg_remaining_effective =
      leg_time > 0 ? leg_distance * solution_remaining_leg.time_elapsed / leg_time : 0;
  }
}

/* solvers */

bool
OrderedTask::CalcBestMC(const AircraftState &state, const GlidePolar &glide_polar,
                        double &best) const
{
  if (active_task_point >= task_points.size())
    return false;

  TaskBestMc bmc(task_points.begin() + active_task_point, task_points.end(), state,
                 task_behaviour.glide, glide_polar);
  return bmc.Search(glide_polar.GetMC(), best);
}

double
OrderedTask::CalcRequiredGlide(const AircraftState &state, const GlidePolar &glide_polar) const
{
  if (active_task_point >= task_points.size())
    return 0;

  TaskGlideRequired bgr(task_points.begin() + active_task_point, task_points.end(), state,
                        task_behaviour.glide, glide_polar);
  return bgr.Search(0);
}

bool
OrderedTask::IsTravelledMeaningful(const AircraftState &state) const noexcept
{
  if (active_task_point == 0 || active_task_point >= task_points.size())
    return false;

  const OrderedTaskPoint &active = *task_points[active_task_point];
  if (active.IsBoundaryScored())
    return true;

  return !active.IsInSector(state) && !task_points[active_task_point - 1]->IsInSector(state);
}

bool
OrderedTask::CalcCruiseEfficiency(const AircraftState &state, const GlidePolar &glide_polar,
                                  double &value) const
{
  if (!IsTravelledMeaningful(state)) {
    value = 1;
    return false;
  }

  TaskCruiseEfficiency ce(task_points.begin(), task_points.begin() + active_task_point + 1,
                          active_task_point, state, task_behaviour.glide, glide_polar);
  value = ce.Search(1);
  return true;
}

bool
OrderedTask::CalcEffectiveMC(const AircraftState &state, const GlidePolar &glide_polar,
                             double &value) const
{
  if (!IsTravelledMeaningful(state)) {
    value = glide_polar.GetMC();
    return false;
  }

  TaskEffectiveMacCready em(task_points.begin(), task_points.begin() + active_task_point + 1,
                            active_task_point, state, task_behaviour.glide, glide_polar);
  value = em.Search(glide_polar.GetMC());
  return true;
}

double
OrderedTask::CalcGradient(const AircraftState &state) const
{
  if (task_points.empty())
    return 0;

  double distance = 0;
  for (const auto &p : task_points)
    distance += std::max(0., p->GetRemainingVector().distance);

  if (distance <= 0)
    return 0;
  return (state.altitude - task_points.back()->GetElevation()) / distance;
}

/* idle */

bool
OrderedTask::UpdateIdle(const AircraftState &state, const GlidePolar &glide_polar)
{
  const bool result = AbstractTask::UpdateIdle(state, glide_polar);

  if (taskpoint_start == nullptr || !task_behaviour.optimise_targets_range ||
      ordered_settings.aat_min_time == 0 || !state.location.IsValid() ||
      active_task_point >= task_points.size() || !task_projection.IsValid())
    return result;

  if (stats.has_targets) {
    const double t_remaining =
      std::fdim(double(ordered_settings.aat_min_time) + task_behaviour.optimise_targets_margin,
                stats.total.time_elapsed);
    TaskMinTarget bmt(task_points.begin() + active_task_point, task_points.end(), state,
                      task_behaviour.glide, glide_polar, t_remaining);
    bmt.Search(0);
  }

  if (task_behaviour.optimise_targets_bearing &&
      task_points[active_task_point]->GetType() == TaskPointType::Aat) {
    auto &aat = static_cast<AATPoint &>(*task_points[active_task_point]);
    TaskOptTarget tot(task_points.begin() + active_task_point, task_points.end(), state,
                      task_behaviour.glide, glide_polar, aat, task_projection);
    tot.Search(0.5);
  }

  return result;
}

/* whole-task operations */

bool
OrderedTask::Commit(const OrderedTask &other)
{
  bool modified = false;

  name = other.name;
  SetFactory(other.factory_mode);
  SetOrderedTaskSettings(other.ordered_settings);

  while (TaskSize() > other.TaskSize()) {
    Remove(TaskSize() - 1);
    modified = true;
  }

  for (unsigned i = 0; i < other.TaskSize(); ++i) {
    const OrderedTaskPoint &theirs = *other.task_points[i];
    if (i < TaskSize()) {
      if (!task_points[i]->Equals(theirs)) {
        Replace(theirs, i);
        modified = true;
      }
    } else {
      Append(theirs);
      modified = true;
    }
  }

  while (GetOptionalStartPointCount() > other.GetOptionalStartPointCount()) {
    RemoveOptionalStart(GetOptionalStartPointCount() - 1);
    modified = true;
  }

  for (unsigned i = 0; i < other.GetOptionalStartPointCount(); ++i) {
    const OrderedTaskPoint &theirs = *other.optional_start_points[i];
    if (i < GetOptionalStartPointCount()) {
      if (!optional_start_points[i]->Equals(theirs)) {
        ReplaceOptionalStart(theirs, i);
        modified = true;
      }
    } else {
      AppendOptionalStart(theirs);
      modified = true;
    }
  }

  if (modified)
    UpdateGeometry();

  return modified;
}

std::unique_ptr<OrderedTask>
OrderedTask::Clone(const TaskBehaviour &behaviour) const
{
  auto copy = std::make_unique<OrderedTask>(behaviour);
  copy->name = name;
  copy->SetFactory(factory_mode);
  copy->SetOrderedTaskSettings(ordered_settings);

  for (const auto &p : task_points)
    copy->Append(*p);
  for (const auto &p : optional_start_points)
    copy->AppendOptionalStart(*p);

  copy->SetActiveTaskPoint(active_task_point);
  copy->UpdateGeometry();
  return copy;
}

TaskSummary
OrderedTask::GetSummary() const noexcept
{
  TaskSummary summary;
  summary.active = active_task_point;

  const double planned = stats.total.planned.distance;
  const bool fractions = stats.total.remaining.distance >= 0 && planned > 0;
  if (fractions)
    summary.p_remaining = stats.total.remaining.distance / planned;

  /* tasks read from files may be longer than any task type allows */
  summary.size = std::min<unsigned>(TaskSize(), TaskSummary::kMaxPoints);

  double cumulative = 0;
  for (unsigned i = 0; i < summary.size; ++i) {
    const OrderedTaskPoint &p = *task_points[i];
    TaskSummaryPoint &row = summary.pts[i];
    const GeoVector &v = p.GetPlannedVector();
    row.d_planned = v.distance;
    row.bearing = v.bearing.Degrees();
    row.achieved = i == 0 ? p.HasExited() : p.HasSampled();
    if (fractions) {
      cumulative += std::max(0., v.distance);
      row.bearing = cumulative / planned;
    }
  }

  return summary;
}

int
OrderedTask::FindWaypointIndex(unsigned id) const noexcept
{
  if (task_points.empty() || active_task_point >= task_points.size())
    return -1;

  for (unsigned i = TaskSize(); i-- > 0;)
    if (task_points[i]->GetWaypoint().id == id)
      return int(i);
  return -1;
}
