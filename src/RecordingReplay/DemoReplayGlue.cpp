#include "DemoReplayGlue.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/TaskWaypoint.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DT = 1;
constexpr double CLIMB_RATE = 2;
constexpr double CRUISE_CEILING = 1500;

/* a polar without data: a standard-class glider */
constexpr double FALLBACK_MIN_SINK_SPEED = 22, FALLBACK_MIN_SINK = 0.6;
constexpr double FALLBACK_BEST_LD_SPEED = 28, FALLBACK_BEST_LD_SINK = 0.7;

double
SinkAt(const GlidePolar &polar, double v) noexcept
{
  if (polar.GetVMin() <= 0)
    return v <= FALLBACK_MIN_SINK_SPEED ? FALLBACK_MIN_SINK : FALLBACK_BEST_LD_SINK;
  return polar.SinkRateAtSpeed(v);
}

} // namespace

void
AircraftSim::Integrate(Angle heading, double dt) noexcept
{
  const GeoPoint old = location;
  GeoPoint p = GeoVector(airspeed * dt, heading).EndPoint(location);
  if (wind_speed > 0)
    p = GeoVector(wind_speed * dt, wind_bearing.Reciprocal()).EndPoint(p);
  location = p;

  const double distance = old.Distance(location);
  if (distance > 0)
    track = old.Bearing(location);
  ground_speed = distance / dt;
  elapsed += dt;
  altitude += vertical_speed * dt;
}

DemoReplayGlue::DemoReplayGlue(DeviceBlackboard &_blackboard,
                               ProtectedTaskManager *_task_manager,
                               const AutopilotParameters &_parameters)
  :blackboard(_blackboard), task_manager(_task_manager),
   parameters(_parameters)
{
  GeoPoint here = GeoPoint::Invalid();
  bool have_wind = false;
  Angle wind_bearing = Angle::Zero();
  double wind_speed = 0;
  {
    const std::lock_guard lock{blackboard.mutex};
    const auto &basic = blackboard.Basic();
    if (basic.HasAltitude())
      parameters.start_altitude = basic.nav_altitude;
    if (basic.location_available)
      here = basic.location;
    const auto &calculated = blackboard.Calculated();
    if (calculated.wind_available) {
      have_wind = true;
      wind_bearing = calculated.wind.bearing;
      wind_speed = calculated.wind.norm;
    }
  }

  if (!here.IsValid())
    here = GeoPoint::FromDegrees(0, 0);

  GeoPoint start = here;
  target = here;
  if (task_manager != nullptr) {
    ProtectedTaskManager::ExclusiveLease lease(*task_manager);
    const OrderedTask &task = lease->GetOrderedTask();
    if (lease->GetMode() == TaskType::Ordered && task.TaskSize() >= 2) {
      ordered = true;
      start = task.GetPoint(0)->GetLocation();
      target = task.GetPoint(1)->GetLocation();
    } else if (const TaskWaypoint *tp = lease->GetActiveTaskPoint()) {
      target = tp->GetLocation();
    }
  }

  /* beyond the start, away from the first leg */
  const Angle away = target.Distance(start) > 0
    ? target.Bearing(start)
    : Angle::Zero();
  aircraft.location = GeoVector(200, away).EndPoint(start);
  aircraft.altitude = parameters.start_altitude;
  aircraft.ground_speed = 16;
  aircraft.elapsed = 0;
  if (have_wind) {
    aircraft.wind_bearing = wind_bearing;
    aircraft.wind_speed = wind_speed;
  }
  heading = Angle::Zero();
  mode = Mode::CRUISE;

  /* critically damped, 8 samples */
  heading_filter.Design(8, false);
  heading_filter.Reset(0);
}

double
DemoReplayGlue::Noise(double amplitude) noexcept
{
  seed = seed * 1103515245u + 12345u;
  const double r = double((seed >> 16) & 0x7fff) / 16384. - 1;

  return heading_filter.Update(r * amplitude);
}

void
DemoReplayGlue::Step(double floor_altitude)
{
  GlidePolar polar = GlidePolar(0);
  double stf = 0, altitude_difference = -1;
  bool solution = false;
  double distance_to_target = aircraft.location.Distance(target);
  bool task_finished = false;
  double min_altitude = 0;

  std::unique_ptr<ProtectedTaskManager::ExclusiveLease> lease;
  if (task_manager != nullptr) {
    lease = std::make_unique<ProtectedTaskManager::ExclusiveLease>(*task_manager);
    TaskManager &tm = **lease;
    polar = tm.GetGlidePolar();
    const auto &stats = tm.GetStats();
    const auto &leg = stats.current_leg.solution_remaining;
    if (leg.IsOk() && stats.current_leg.vector_remaining.distance >= 0) {
      solution = true;
      stf = leg.v_opt;
    }
    if (stats.total.solution_remaining.IsOk())
      altitude_difference = stats.total.solution_remaining.altitude_difference;
    task_finished = stats.task_finished;
    min_altitude = tm.GetTaskBehaviour().safety_height_arrival;

    if (const unsigned tm_index = tm.GetActiveTaskPointIndex();
        tm_index > active_index && ordered) {
      active_index = tm_index;
      const OrderedTask &task = tm.GetOrderedTask();
      if (active_index < task.TaskSize())
        target = task.GetPoint(active_index)->GetLocation();
    }
  }
  (void)solution;

  const double v_min_sink = polar.GetVMin() > 0 ? polar.GetVMin()
    : FALLBACK_MIN_SINK_SPEED;
  const double v_best = polar.GetVBestLD() > 0 ? polar.GetVBestLD()
    : FALLBACK_BEST_LD_SPEED;

  /* 1: state */
  if (mode == Mode::CLIMB) {
    aircraft.airspeed = v_min_sink;
    const double turn = parameters.turn_speed * DT;
    if (turn < 360)
      heading = (heading + Angle::Degrees(turn)).AsBearing();
    heading = (heading + Angle::Radians(Angle::Degrees(Noise(parameters.heading_noise / 2)).AsDelta().Radians() * DT))
      .AsBearing();
    aircraft.vertical_speed = parameters.climb_factor * CLIMB_RATE;
  } else {
    aircraft.airspeed = stf > 0 ? stf : v_best;
    aircraft.vertical_speed =
      -SinkAt(polar, aircraft.airspeed) * parameters.sink_factor;

    Angle bearing = aircraft.location.Distance(target) > 0
      ? aircraft.location.Bearing(target)
      : heading;
    if (aircraft.wind_speed > 0 && aircraft.airspeed > 0) {
      const double s = (aircraft.wind_bearing - bearing).sin();
      if (std::fabs(s) > 0.0001)
        bearing = bearing + Angle::Radians(std::asin(std::clamp(
          s * aircraft.wind_speed / aircraft.airspeed, -1., 1.)));
    }

    const double max_turn = parameters.turn_speed * DT;
    double delta = (bearing - heading).AsDelta().Degrees();
    delta = std::clamp(delta, -max_turn, max_turn);
    heading = (heading + Angle::Degrees(delta) +
               Angle::Radians(Angle::Degrees(Noise(parameters.heading_noise)).AsDelta().Radians() * DT)).AsBearing();
  }

  /* 2 */
  aircraft.Integrate(heading, DT);

  /* 3: mode changes */
  const bool final_glide = active_index > 0 && altitude_difference >= 0;
  switch (mode) {
  case Mode::CLIMB:
    if (final_glide)
      mode = Mode::FINAL_GLIDE;
    else if (aircraft.altitude >= CRUISE_CEILING)
      mode = Mode::CRUISE;
    break;
  case Mode::CRUISE:
    if (final_glide)
      mode = Mode::FINAL_GLIDE;
    else if (aircraft.altitude <= std::max(floor_altitude, min_altitude))
      mode = Mode::CLIMB;
    break;
  case Mode::FINAL_GLIDE:
    if (altitude_difference < -20)
      mode = Mode::CLIMB;
    break;
  }

  /* 4: the target */
  distance_to_target = aircraft.location.Distance(target);
  const bool reached = distance_to_target <= aircraft.ground_speed * DT;
  if (reached) {
    if (ordered && active_index == 0)
      active_index = 1;
    ++active_index;

    if (lease != nullptr) {
      TaskManager &tm = **lease;
      const int offset = int(active_index) - int(tm.GetActiveTaskPointIndex());
      if (offset != 0)
        tm.IncrementActiveTaskPoint(offset);
      const OrderedTask &task = tm.GetOrderedTask();
      if (ordered && active_index < task.TaskSize())
        target = task.GetPoint(active_index)->GetLocation();
    }
  }

  if (task_finished)
    finished = true;
  else if (ordered) {
    unsigned size = 0;
    if (lease != nullptr)
      size = (*lease)->GetOrderedTask().TaskSize();
    finished = active_index >= size;
  } else if (task_manager != nullptr && lease != nullptr &&
             (*lease)->GetActiveTaskPoint() != nullptr)
    finished = active_index > 0;
}

bool
DemoReplayGlue::Update(NMEAInfo &data)
{
  double floor_altitude = 300;
  {
    const std::lock_guard lock{blackboard.mutex};
    const auto &calculated = blackboard.Calculated();
    if (calculated.terrain_valid)
      floor_altitude += calculated.terrain_altitude;
  }

  Step(floor_altitude);

  const double t = aircraft.elapsed;
  data.clock = t;
  data.alive.Update(t);
  data.SetTimeOfDay(t);
  data.location = aircraft.location;
  data.location_available.Update(t);
  data.ground_speed = aircraft.ground_speed;
  data.ground_speed_available.Update(t);
  data.track = aircraft.track;
  data.track_available.Update(t);
  data.gps_altitude = aircraft.altitude;
  data.gps_altitude_available.Update(t);
  data.baro_altitude = data.pressure_altitude = aircraft.altitude;
  data.baro_altitude_available.Update(t);
  data.pressure_altitude_available.Update(t);
  if (aircraft.airspeed > 0)
    data.ProvideIndicatedAirspeed(aircraft.airspeed);
  data.gps.real = false;
  data.gps.replay = true;

  return !finished;
}

std::unique_ptr<AbstractReplay>
CreateDemoReplay(DeviceBlackboard &blackboard, ProtectedTaskManager *task_manager)
{
  return std::make_unique<DemoReplayGlue>(blackboard, task_manager);
}
