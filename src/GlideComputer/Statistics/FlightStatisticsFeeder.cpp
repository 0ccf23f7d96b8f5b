#include "FlightStatisticsFeeder.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

void
FlightStatisticsFeeder::Reset(bool full) noexcept
{
  last_location = GeoPoint::Invalid();
  last_location_time = -1;
  last_sample_time = -1;
  last_climb_start_time = last_cruise_start_time = -1;
  last_thermal_end_time = -1;
  if (full)
    statistics.Reset();
}

void
FlightStatisticsFeeder::SampleIdle(const MoreData &basic,
                                   const DerivedInfo &calculated) noexcept
{
  bool jumped = false;
  if (basic.location_available) {
    if (last_location.IsValid()) {
      /* what the ground speed covers since the last run is flown, not a
         jump: the replay's fast-forward runs once per 10 s of flight */
      double limit = 200;
      if (basic.ground_speed_available && basic.time_available &&
          last_location_time >= 0 && basic.time > last_location_time)
        limit += 1.5 * basic.ground_speed * (basic.time - last_location_time);
      jumped = last_location.Distance(basic.location) > limit;
    }
    last_location = basic.location;
    last_location_time = basic.time_available ? basic.time : -1;
  } else {
    last_location = GeoPoint::Invalid();
    last_location_time = -1;
  }

  if (!basic.location_available || jumped || !calculated.flight.flying)
    return;

  if (basic.time_available) {
    if (basic.time < last_sample_time)
      last_sample_time = basic.time;

    if (last_sample_time < 0 || basic.time - last_sample_time >= 60) {
      last_sample_time = basic.time;
      statistics.AddAltitudeTerrain(basic.time, calculated.terrain_altitude);
      if (basic.HasAltitude())
        statistics.AddAltitude(basic.time, basic.nav_altitude,
                               calculated.task_stats.flight_mode_final_glide);

      const TaskStats &task = calculated.task_stats;
      if (task.start.HasStarted() && task.total.travelled.speed >= 0)
        statistics.AddTaskSpeed(calculated.flight.flight_time,
                                task.total.travelled.speed);
    }
  }

  statistics.AddClimbRate(calculated.average,
                          calculated.circling.turn_mode == CirclingMode::CLIMB);
}

void
FlightStatisticsFeeder::RecordThermal(const MoreData &,
                                      const DerivedInfo &calculated) noexcept
{
  const OneClimbInfo &t = calculated.last_thermal;
  if (t.IsDefined() && t.end_time > last_thermal_end_time) {
    const double takeoff = calculated.flight.takeoff_time;
    statistics.AddThermalAverage(t.start_time - (takeoff >= 0 ? takeoff : 0),
                                 t.lift_rate, t.duration);
    if (t.gain > 0) {
      statistics.AddClimbCeiling(t.end_time, t.start_altitude + t.gain);
      statistics.AddClimbBase(t.start_time, t.start_altitude);
    }
  }

  last_climb_start_time = calculated.circling.climb_start_time;
  last_cruise_start_time = calculated.circling.cruise_start_time;
  last_thermal_end_time = t.IsDefined() ? t.end_time : -1;
}
