#include "GlideComputerInfo.hpp"
#include "GlideRatio.hpp"

#include <type_traits>

static_assert(std::is_trivially_copyable_v<GlideComputerInfo>);

void
GlideComputerInfo::Reset() noexcept
{
  date_time_local = BrokenDateTime::Invalid();
  date_time_local_available = false;
  terrain_valid = false;
  terrain_altitude = 0;
  sun_data = {};
  sun_data_available.Clear();
  sink_rate = 0;
  gr = cruise_gr = ld_vario = INVALID_GLIDE_RATIO;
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
  planned_route_size = 0;
  terrain_warning_location = GeoPoint::Invalid();
}
