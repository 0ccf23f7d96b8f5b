#include "TaskGlue.hpp"
#include "FlightPhaseDetector.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double NEVER = -99999;

/** The planned route ends at most this far ahead. */
constexpr double MAX_ROUTE_DISTANCE = 200000;

} // namespace

void
GlideComputerRoute::SetTerrain(const RasterTerrain *_terrain) noexcept
{
  terrain = _terrain;
  if (planner != nullptr)
    planner->SetTerrain(_terrain);
}

void
GlideComputerRoute::ResetFlight() noexcept
{
  last_route_time = last_reach_time = NEVER;
  last_active_index = 0;
  last_task_mode = -1;
  if (planner != nullptr)
    planner->Reset();
}

bool
GlideComputerRoute::Due(double &last, double clock) noexcept
{
  if (clock < last) {
    last = clock;
    return false;
  }

  if (clock < last + 5)
    return false;

  last = clock;
  return true;
}

void
GlideComputerRoute::Update(const MoreData &basic, DerivedInfo &calculated, const TaskInfo &task,
                           unsigned active_index, int task_mode,
                           const ComputerSettings &settings)
{
  const bool changed = active_index != last_active_index ||
    task_mode != last_task_mode;
  last_active_index = active_index;
  last_task_mode = task_mode;

  if (planner == nullptr)
    return;

  if (!basic.location_available) {
    /* reach and route start at the aircraft, which is nowhere now */
    calculated.terrain_base_valid = false;
    calculated.planned_route_size = 0;
    calculated.terrain_warning_location = GeoPoint::Invalid();
    planner->ClearReach();
    return;
  }

  if (!basic.HasAltitude())
    return;

  const RoutePlannerConfig &config = settings.task.route_planner;
  planner->SetPolars(settings.task.glide, config, calculated.glide_polar_task,
                     settings.polar.glide_polar_task,
                     calculated.wind_available ? calculated.wind : SpeedVector::Zero(),
                     int(calculated.working_band_floor));

  const AGeoPoint origin(basic.location, basic.nav_altitude);
  const int ceiling = std::max(int(basic.nav_altitude + 500),
                               int(calculated.working_band_ceiling));
  const bool terrain_loaded = terrain != nullptr && terrain->IsDefined();

  if (calculated.terrain_valid) {
    if (Due(last_reach_time, basic.clock)) {
      planner->SolveReach(origin, config, ceiling, true);
      if (config.reach_calc_mode != RoutePlannerConfig::ReachMode::Off &&
          terrain_loaded) {
        calculated.terrain_base = planner->GetTerrainBase();
        calculated.terrain_base_valid = true;
      }
    }
  } else {
    calculated.terrain_base_valid = false;
    planner->ClearReach();
  }

  const GlideResult &solution = task.task_stats.current_leg.solution_remaining;
  if (solution.validity != GlideResult::Validity::NotSolved && terrain_loaded) {
    const GeoVector v(std::min(solution.vector.distance, MAX_ROUTE_DISTANCE),
                      solution.vector.bearing);
    const AGeoPoint destination(v.EndPoint(basic.location),
                                solution.min_arrival_altitude);

    bool solve;
    if (changed) {
      solve = true;
      last_route_time = NEVER;
    } else
      solve = Due(last_route_time, basic.clock);

    if (solve) {
      planner->Solve(origin, destination, config, ceiling);
      const auto route = planner->GetSolution();
      calculated.planned_route_size =
        unsigned(std::min<std::size_t>(route.size(), calculated.planned_route.size()));
      std::copy_n(route.begin(), calculated.planned_route_size,
                  calculated.planned_route.begin());
      calculated.terrain_warning_location = planner->Intersection(origin, destination);
    }
  } else
    calculated.terrain_warning_location = GeoPoint::Invalid();
}

void
NearestTrail::UpdateLeg(std::size_t i) noexcept
{
  if (i == 0) {
    nodes[i].leg_distance = 0;
    nodes[i].leg_bearing = Angle::Zero();
    return;
  }

  const GeoPoint &from = nodes[i - 1].location;
  nodes[i].leg_distance = from.Distance(nodes[i].location);
  nodes[i].leg_bearing = from.Bearing(nodes[i].location);
}

void
NearestTrail::Update(const GeoPoint &location)
{
  if (waypoints == nullptr)
    return;

  const auto wp = waypoints->GetNearest(location, RANGE);
  if (!wp)
    return;

  const double distance = wp->location.Distance(location);
  bool changed = false;

  const std::lock_guard<std::mutex> lock{mutex};

  if (nodes.empty()) {
    nodes.push_back({wp, location, distance, 0, Angle::Zero()});
    changed = true;
  } else {
    Node &last = nodes.back();
    const double d_last = last.waypoint->location.Distance(location);
    if (d_last < last.distance) {
      last.location = location;
      last.distance = d_last;
      UpdateLeg(nodes.size() - 1);
      changed = true;
    }

    if (wp != last.waypoint) {
      const double from_last = wp->location.Distance(last.location);
      if (from_last <= RANGE) {
        if (nodes.size() > 1) {
          const GeoPoint &previous = nodes[nodes.size() - 2].location;
          if (last.location.Distance(previous) <
              wp->location.Distance(previous)) {
            last = {wp, location, distance, 0, Angle::Zero()};
            UpdateLeg(nodes.size() - 1);
            changed = true;
          }
        }
      } else {
        nodes.push_back({wp, location, distance, 0, Angle::Zero()});
        UpdateLeg(nodes.size() - 1);
        changed = true;
      }
    }
  }

  if (!changed || nodes.size() < 3)
    return;

  /* drop the last middle node whose two legs run nearly straight on */
  for (std::size_t i = nodes.size() - 2; i >= 1; --i) {
    const Angle delta = (nodes[i + 1].leg_bearing - nodes[i].leg_bearing).AsDelta();
    if (delta.AbsoluteDegrees() < STRAIGHT_DEGREES) {
      nodes.erase(nodes.begin() + i);
      UpdateLeg(i);
      break;
    }
  }
}

void
StoreAutoMacCready(DerivedInfo &calculated, double mc, double clock) noexcept
{
  if (!calculated.auto_mac_cready_available ||
      std::fabs(mc - calculated.auto_mac_cready) >= 0.05) {
    calculated.auto_mac_cready = mc;
    calculated.auto_mac_cready_available.Update(clock);
  }
}

TaskGlue::TaskGlue(ProtectedTaskManager *_task_manager,
                   ProtectedRoutePlanner *route_planner) noexcept
  :task_manager(_task_manager), route(route_planner),
   contest(Contest::OLC_SPRINT, trace_recorder.GetFullTrace(),
           trace_recorder.GetContestTrace(), trace_recorder.GetSprintTrace(),
           true),
   flight_scorer(trace_recorder.GetFullTrace(), trace_recorder.GetContestTrace())
{
  contest.SetIncremental(true);
  last_full_update.Clear();
  task.Reset();
  if (task_manager != nullptr && route_planner != nullptr)
    task_manager->SetRoutePlanner(route_planner);
}

void
TaskGlue::ResetFlight() noexcept
{
  if (task_manager != nullptr)
    task_manager->Reset();
  route.ResetFlight();
  last_state_available = false;
  last_full_update.Clear();
  takeoff_task_done = false;
  seen_on_ground = false;
  task.Reset();
}

void
TaskGlue::UpdateTask(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings, bool force)
{
  UpdateTrace(basic, calculated, settings);

  if (task_manager == nullptr)
    return;

  ProtectedTaskManager::ExclusiveLease lease{*task_manager};
  lease->SetTaskBehaviour(settings.task);

  if (settings.polar.glide_polar_task.IsValid())
    if (const auto h = basic.GetAnyAltitude())
      lease->SetTrueAirspeedRatio(AirDensityRatio(*h));

  const AircraftState state = ToAircraftState(basic, calculated);

  if (force || basic.location_available.IsNewerThan(last_full_update)) {
    lease->Update(state, last_state_available ? last_state : state);
    last_state = state;
    last_state_available = true;

    /* the last thermal's lift joins with the circling computer */
    const double fallback_mc = 0;
    if (lease->UpdateAutoMC(state, fallback_mc))
      StoreAutoMacCready(calculated, lease->GetGlidePolar().GetMC(),
                         basic.clock);
  } else
    lease->UpdateIdle(state);

  last_full_update = basic.location_available;

  task.task_stats = lease->GetStats();
  task.ordered_task_stats = lease->GetOrderedTaskStats();
  task.common_stats = lease->GetCommonStats();
  calculated.task_stats = task.task_stats;
  calculated.ordered_task_stats = task.ordered_task_stats;
  if (!basic.location_available) {
    /* once the GPS is lost, no arrival or distance of its last fix */
    calculated.task_stats.ForgetPosition();
    calculated.ordered_task_stats.ForgetPosition();
  }
  calculated.landable_reachable = task.common_stats.landable_reachable;
  calculated.glide_polar_task = lease->GetGlidePolar();
  calculated.task_mode = std::uint8_t(lease->GetMode());
}

void
TaskGlue::UpdateRoute(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings)
{
  route.Update(basic, calculated, task, task.task_stats.active_index,
               calculated.task_mode, settings);

  if (settings.polar.glide_polar_task.IsValid()) {
    calculated.speed_to_fly = settings.block_stf_enabled
      ? task.common_stats.V_block
      : task.common_stats.V_dolphin;
    calculated.speed_to_fly_available = calculated.speed_to_fly > 0;
  } else {
    calculated.speed_to_fly = 0;
    calculated.speed_to_fly_available = false;
  }
}

void
TaskGlue::CreateTakeoffTask(const MoreData &basic, const DerivedInfo &calculated,
                            Waypoints *waypoints)
{
  if (!calculated.flight.flying) {
    takeoff_task_done = false;
    if (calculated.flight.on_ground)
      seen_on_ground = true;
    return;
  }

  if (takeoff_task_done)
    return;

  takeoff_task_done = true;
  const bool from_ground = seen_on_ground;
  seen_on_ground = false;

  /* an air start, such as a restart in flight: the take-off location
     means nothing.  A flight that was never on the ground since the
     reset is one unless the terrain shows it low; without terrain (still
     loading after a restart) it always is. */
  const bool air_start = calculated.altitude_agl_valid
    ? calculated.altitude_agl > 500 ||
      (!from_ground && calculated.altitude_agl >= 150)
    : !from_ground;
  if (air_start)
    return;

  if (task_manager == nullptr || waypoints == nullptr)
    return;

  ProtectedTaskManager::ExclusiveLease lease{*task_manager};
  lease->TakeoffAutotask(calculated.flight.takeoff_location,
                         calculated.terrain_valid ? calculated.terrain_altitude
                         : TakeoffNavAltitude(basic, calculated.flight),
                         *waypoints);
}

void
TaskGlue::IdleStep(const MoreData &basic, DerivedInfo &calculated,
                   const ComputerSettings &settings, bool exhaustive)
{
  ContestStep(basic, calculated, settings, exhaustive);

  if (task_manager == nullptr)
    return;

  const AircraftState state = ToAircraftState(basic, calculated);
  ProtectedTaskManager::ExclusiveLease lease{*task_manager};
  lease->UpdateIdle(state);
}

void
TaskGlue::ResetTraceAndContest() noexcept
{
  trace_recorder.Reset();
  contest.Reset();
  flight_scorer.Reset();
}

void
TaskGlue::UpdateTrace(const MoreData &basic, const DerivedInfo &calculated,
                      const ComputerSettings &settings)
{
  trace_recorder.Update(settings.contest, basic, calculated);
}

/** The next task point with its expected arrival, or none. */
static TracePoint
PredictedPoint(const MoreData &basic, const DerivedInfo &calculated,
               const ComputerSettings &settings) noexcept
{
  TracePoint p = TracePoint::None();
  const TaskStats &stats = calculated.task_stats;
  const GlideResult &solution = stats.current_leg.solution_remaining;
  if (!settings.contest.predict || !stats.task_valid ||
      !stats.current_leg.location_remaining.IsValid() || !solution.IsOk() ||
      !basic.time_available)
    return p;

  p.location = stats.current_leg.location_remaining;
  p.time = std::uint32_t(std::max(basic.time + solution.time_elapsed, 0.));
  p.altitude = std::int16_t(std::clamp(
    std::round(solution.min_arrival_altitude + solution.altitude_difference),
    -32768., 32767.));
  return p;
}

void
TaskGlue::ContestStep(const MoreData &basic, DerivedInfo &calculated,
                      const ComputerSettings &settings, bool exhaustive)
{
  contest.SetPredicted(PredictedPoint(basic, calculated, settings));

  if (settings.contest.enable) {
    contest.SetHandicap(settings.contest.handicap);
    contest.SetContest(Contest(settings.contest.contest));
    contest.UpdateIdle(exhaustive);
    calculated.contest_stats = contest.GetStats();
  }

  /* the log book is the only reader of the flight's score */
  if (settings.logger.enable_flight_logger)
    flight_scorer.Update(basic, calculated.flight, settings.contest.handicap,
                         exhaustive, calculated.flight_score);
}
