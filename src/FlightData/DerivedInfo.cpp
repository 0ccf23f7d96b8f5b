#include "DerivedInfo.hpp"

#include <type_traits>

static_assert(std::is_trivially_copyable_v<DerivedInfo>);

DerivedInfo::DerivedInfo() noexcept
  :glide_polar_task(0)
{
  Reset();
}

void
DerivedInfo::Reset() noexcept
{
  flight.Reset();

  wind = SpeedVector::Zero();
  wind_available.Clear();

  altitude_agl = 0;
  altitude_agl_valid = false;

  working_band_fraction = 1;

  auto_qnh = AtmosphericPressure::Zero();
  auto_qnh_available.Clear();
  elevation = 0;
  elevation_available.Clear();
  auto_mac_cready = 0;
  auto_mac_cready_available.Clear();

  task_mode = 0;

  glide_polar_task = GlidePolar(0, 1, 0);

  date_time_local = BrokenDateTime::Invalid();
  date_time_local_available = false;
  terrain_valid = false;
  terrain_altitude = 0;
  sun_data = {};
  sun_data_available.Clear();
  sink_rate = 0;
  // 999 is the glide computer's "no glide ratio"
  gr = cruise_gr = ld_vario = 999;
  average_gr = 0;
  average = netto_average = 0;
  vario_by_speed_sum.fill(0);
  vario_by_speed_count.fill(0);
  next_legs_equivalent_climb = {-1, -1};
  circling.Reset();
  head_wind = 0;
  head_wind_available.Clear();
  vario_history.Clear();
  working_band_floor = working_band_ceiling = 0;
  vario_scale_positive = vario_scale_negative = 0;
  terrain_base = 0;
  terrain_base_valid = false;
  speed_to_fly = 0;
  speed_to_fly_available = false;
  own_team_code.clear();
  teammate_available = false;
  teammate_location = GeoPoint::Invalid();
  teammate_vector = GeoVector(0, Angle::Zero());
  flarm_teammate_code_available = false;
  flarm_teammate_code.clear();
  airspace_warnings.Clear();
  task_stats.Reset();
  ordered_task_stats.Reset();
  landable_reachable = false;
  planned_route_size = 0;
  terrain_warning_location = GeoPoint::Invalid();
  contest_stats.Reset();
  flight_score.Reset();
  estimated_wind = SpeedVector::Zero();
  estimated_wind_available.Clear();
  wind_source = WindSource::NONE;
  current_thermal.Clear();
  last_thermal.Clear();
  last_thermal_average_smooth = 0;
  thermal_band_current.Reset();
  thermal_band_accumulated.Reset();
  thermal_locator.Clear();
  lift_database.Clear();
  lift_database_available.Clear();
  wave.Clear();
  convection.Clear();
}
