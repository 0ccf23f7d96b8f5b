#include "ThermalBandTracker.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/ThermalBand.hpp"

void
ThermalBandTracker::Update(const MoreData &basic, bool circling,
                           ThermalBand &current,
                           ThermalBand &accumulated) noexcept
{
  if (!basic.HasAltitude())
    return;

  const Validity v = basic.brutto_vario_available;
  if (v.IsOlderThan(last_vario_available) ||
      v.ToInteger() > last_vario_available.ToInteger() + 300u * Validity::RESOLUTION)
    last_vario_available.Clear();

  if (!v.IsNewerThan(last_vario_available))
    return;
  last_vario_available = v;

  if (circling) {
    current.Add(basic.time, basic.nav_altitude);
    in_use = true;
  } else if (in_use) {
    accumulated.Merge(current);
    current.Reset();
    in_use = false;
  }
}
