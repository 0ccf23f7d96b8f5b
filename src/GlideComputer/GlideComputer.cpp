#include "GlideComputer.hpp"
#include "GlideComputerHooks.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

GlideComputer::GlideComputer(const ComputerSettings &_settings,
                             Waypoints *_waypoints,
                             const RasterTerrain *terrain,
                             ProtectedTaskManager *task_manager,
                             ProtectedRoutePlanner *route_planner,
                             SteadyClock clock) noexcept
  :settings(_settings),
   air_data(_waypoints),
   task_glue(task_manager, route_planner),
   waypoints(_waypoints),
   nearest_trail(_waypoints),
   steady_clock(std::move(clock)),
   team_code(_waypoints)
{
  basic.Reset();
  calculated.Reset();
  saved_calculated.Reset();
  saved_task.Reset();
  SetTerrain(terrain);
  last_idle = Now();
}

GlideComputer::~GlideComputer() noexcept
{
  if (airspace_warnings != nullptr &&
      ::GetAirspaceWarnings() == airspace_warnings.get())
    SetAirspaceWarnings(nullptr);
}

void
GlideComputer::CreateAirspaceWarnings(Airspaces &airspaces)
{
  airspace_step.SetManager(nullptr, nullptr);

  if (airspace_warnings != nullptr &&
      ::GetAirspaceWarnings() == airspace_warnings.get())
    SetAirspaceWarnings(nullptr);
  airspace_warnings.reset();

  airspace_warning_manager =
    std::make_unique<AirspaceWarningManager>(settings.airspace,
                                             airspaces);
  airspace_warnings =
    std::make_unique<ProtectedAirspaceWarningManager>(*airspace_warning_manager);
  SetAirspaceWarnings(airspace_warnings.get());
  airspace_step.SetManager(&airspaces, airspace_warnings.get());
}

void
GlideComputer::SetTerrain(const RasterTerrain *terrain) noexcept
{
  air_data.SetTerrain(terrain);
  task_glue.SetTerrain(terrain);
}

void
GlideComputer::SetSteadyClock(SteadyClock clock) noexcept
{
  steady_clock = std::move(clock);
  last_idle = Now();
}

void
GlideComputer::ResetFlight(bool full) noexcept
{
  basic.Reset();
  calculated.Reset();

  air_data.ResetAirData(full);
  task_glue.ResetFlight();
  if (pilot_facing)
    logger_reset();
  FlightStatisticsReset(full);
  TraceAndContestReset();
  nearest_trail.Clear();
  vario_history_tracker.Reset();
  airspace_step.Reset();
  {
    const std::lock_guard lock{cu_sonde_mutex};
    cu_sonde.Reset();
  }
}

void
GlideComputer::OnStartTask() noexcept
{
  CirclingInfo &c = calculated.circling;
  if (basic.location_available) {
    c.cruise_start_location = basic.location;
    c.cruise_start_altitude = basic.nav_altitude;
    c.cruise_start_altitude_te = basic.te_altitude;
    c.cruise_start_time = basic.time;
  }
  c.ResetClimbShares();
  air_data.ResetHeightGain();
  flight_statistics.OnTaskStart();

  if (!pilot_facing)
    return;

  try {
    logger_start_task(basic);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Logger I/O error");
  }
}

void
GlideComputer::Expire() noexcept
{
  const double now = basic.clock;
  calculated.wind_available.Expire(now, 1h);
  calculated.estimated_wind_available.Expire(now, 1h);
  calculated.head_wind_available.Expire(now, 3s);
  calculated.auto_mac_cready_available.Expire(now, 1h);
  calculated.sun_data_available.Expire(now, 1h);
}

void
GlideComputer::UpdateLocalTime() noexcept
{
  if (!basic.time_available) {
    calculated.date_time_local = BrokenDateTime::Invalid();
    calculated.date_time_local_available = false;
    return;
  }

  const int offset = int(settings.GetUTCOffset().count()) * 60;
  calculated.date_time_local_available = true;

  if (static_cast<const BrokenDate &>(basic.date_time_utc).IsPlausible()) {
    BrokenDateTime utc = basic.date_time_utc;
    static_cast<BrokenTime &>(utc) =
      BrokenTime::FromSecondOfDay(unsigned(std::fmod(std::max(basic.time, 0.), 86400)));
    calculated.date_time_local = utc.AddSeconds(offset);
    return;
  }

  /* no date: still the time of day */
  long seconds = long(std::floor(std::fmod(basic.time, 86400.))) + offset;
  while (seconds < 0)
    seconds += 86400;
  calculated.date_time_local = BrokenDateTime(BrokenDate::Invalid(),
                                        BrokenTime::FromSecondOfDay(unsigned(seconds % 86400)));
  calculated.date_time_local.day_of_week = -1;
}

void
GlideComputer::UpdateWorkingBand() noexcept
{
  const FlightStatistics &statistics = flight_statistics.GetStatistics();
  const double floor_estimate = statistics.GetMinWorkingHeight();
  const double ceiling_estimate = statistics.GetMaxWorkingHeight();
  const double safety = settings.task.safety_height_arrival;

  double floor = floor_estimate;
  if (calculated.terrain_base_valid)
    floor = std::max(safety + calculated.terrain_base, floor_estimate);

  double ceiling = std::max(ceiling_estimate, floor);
  double fraction = 1;

  if (basic.HasAltitude()) {
    ceiling = std::max(basic.nav_altitude, ceiling);
    const double base = safety + (calculated.terrain_base_valid
                                  ? calculated.terrain_base
                                  : calculated.terrain_altitude);
    if (ceiling - base > 0)
      fraction = (basic.nav_altitude - base) / (ceiling - base);
  }

  calculated.working_band_floor = floor;
  calculated.working_band_ceiling = ceiling;
  calculated.working_band_fraction = fraction;
}

void
GlideComputer::UpdateVarioHistory() noexcept
{
  if (!basic.time_available)
    return;

  const double dt = vario_history_tracker.Update(basic.time, 0.5, 30);
  if (dt < 0)
    calculated.vario_history.Clear();
  else if (dt > 0) {
    calculated.vario_history.Push(basic.brutto_vario, basic.netto_vario);
    calculated.vario_history.available.Update(basic.clock);
  }
}

void
GlideComputer::UpdateVarioScale() noexcept
{
  const FlightStatistics &statistics = flight_statistics.GetStatistics();
  double upper = statistics.GetVarioScalePositive();
  double lower = statistics.GetVarioScaleNegative();

  const GlidePolar &polar = calculated.glide_polar_task;
  if (polar.IsValid()) {
    upper = std::max(polar.GetMC(), upper);
    lower = std::min(-polar.GetSBestLD(), lower);
  }

  calculated.vario_scale_positive = upper;
  calculated.vario_scale_negative = lower;
}

void
GlideComputer::OnTakeoff() noexcept
{
  air_data.ResetAirData(false);
  TraceAndContestReset();
  calculated.flight_score.Reset();
  saved_calculated = calculated;
  saved_task = task_glue.GetTaskInfo();
}

void
GlideComputer::OnLanding() noexcept
{
  /* the results of the task finish, with the landing */
  const FlyingState flight = calculated.flight;
  const CirclingInfo circling = calculated.circling;
  calculated = saved_calculated;
  calculated.flight = flight;
  calculated.circling = circling;
  task_glue.SetTaskInfo(saved_task);
}

bool
GlideComputer::ProcessGPS(bool force) noexcept
{
  /* 1: density correction of the polar */
  GlidePolar &polar = settings.polar.glide_polar_task;
  if (polar.IsValid())
    if (const auto h = basic.GetAnyAltitude())
      polar.SetTrueAirspeedRatio(AirDensityRatio(*h));

  const bool was_flying = calculated.flight.flying;

  UpdateLocalTime();
  Expire();

  air_data.AirDataStep(basic, calculated, settings);

  const bool was_finished = task_glue.GetTaskInfo().ordered_task_stats.task_finished;

  try {
    task_glue.UpdateTask(basic, calculated, settings, force);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "UpdateTask");
  }

  UpdateWorkingBand();

  try {
    task_glue.UpdateRoute(basic, calculated, settings);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "UpdateRoute");
  }

  if (!was_finished && task_glue.GetTaskInfo().ordered_task_stats.task_finished) {
    saved_calculated = calculated;
      saved_task = task_glue.GetTaskInfo();
  }

  air_data.UpdateFlightPhase(basic, calculated, settings);

  if (calculated.flight.flying && !was_flying)
    OnTakeoff();
  else if (!calculated.flight.flying && was_flying &&
           task_glue.GetTaskInfo().ordered_task_stats.task_finished)
    OnLanding();

  FlarmRange(calculated.flight.flying);

  try {
    task_glue.CreateTakeoffTask(basic, calculated, waypoints);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "CreateTakeoffTask");
  }

  air_data.VerticalStep(basic, calculated, settings);
  ThermalRecords();
  ConvectionForecast();
  TeamCode();
  UpdateVarioHistory();
  UpdateVarioScale();
  ConditionMonitors();

  const auto now = Now();
  if (now - last_idle >= 500ms) {
    last_idle = now;
    return true;
  }
  return false;
}

void
GlideComputer::ProcessIdle(bool exhaustive)
{
  FlightStatisticsSample();
  task_glue.IdleStep(basic, calculated, settings, exhaustive);
  AirspaceWarnings();
  AirspaceEvents();

  if (basic.location_available)
    nearest_trail.Update(basic.location);
}

void
GlideComputer::ThermalRecords() noexcept
{
  flight_statistics.RecordThermal(basic, calculated);
}

void
GlideComputer::ConvectionForecast() noexcept
{
  const std::lock_guard lock{cu_sonde_mutex};
  cu_sonde.Update(basic, calculated, settings);
  calculated.convection.thermal_height = cu_sonde.thermal_height;
  calculated.convection.cloud_base = cu_sonde.cloud_base;
}

void
GlideComputer::FlightStatisticsSample() noexcept
{
  flight_statistics.SampleIdle(basic, calculated);
}

void
GlideComputer::FlightStatisticsReset(bool full) noexcept
{
  flight_statistics.Reset(full);
}

void
GlideComputer::FlarmRange(bool flying) noexcept
{
  flarm_range.Update(basic, flying, Now());
}

void
GlideComputer::TeamCode() noexcept
{
  team_code.Update(basic, calculated, settings, Now());
}

void
GlideComputer::ConditionMonitors() noexcept
{
  condition_monitors.Update({basic, calculated, settings,
                             task_glue.GetTaskInfo()});
}

void
GlideComputer::AirspaceWarnings()
{
  airspace_step.Update(settings, basic, calculated);
}

void
GlideComputer::AirspaceEvents()
{
  if (pilot_facing)
    airspace_events.Update(airspace_step.GetManager());
}
