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
}
