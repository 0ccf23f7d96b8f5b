#include "MoreData.hpp"

#include <type_traits>

static_assert(std::is_trivially_copyable_v<MoreData>);

void
MoreData::Reset() noexcept
{
  nav_altitude = 0;
  energy_height = 0;
  te_altitude = 0;
  gps_vario = 0;
  gps_vario_available.Clear();
  brutto_vario = 0;
  brutto_vario_available.Clear();
  filtered_brutto_vario = 0;
  filtered_brutto_vario_available.Clear();
  filtered_netto_vario = 0;
  filtered_netto_vario_available.Clear();
  speed_to_fly = 0;
  speed_to_fly_available.Clear();

  /* read without its stamp by the aircraft state */
  netto_vario = 0;

  NMEAInfo::Reset();
}
