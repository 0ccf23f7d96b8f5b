#include "ToAircraftState.hpp"
#include "DerivedInfo.hpp"
#include "MoreData.hpp"
#include "TaskGlide/AircraftState.hpp"

AircraftState
ToAircraftState(const MoreData &basic, const DerivedInfo &calculated) noexcept
{
  AircraftState state;

  const bool has_altitude = basic.HasAltitude();
  state.altitude = has_altitude ? basic.nav_altitude : 0.;
  state.working_band_fraction = calculated.working_band_fraction;
  state.altitude_agl = has_altitude && calculated.altitude_agl_valid
    ? calculated.altitude_agl
    : 0.;

  state.ground_speed = basic.ground_speed;
  state.true_airspeed = basic.true_airspeed;
  state.vario = basic.brutto_vario;
  state.netto_vario = basic.netto_vario;

  state.time = basic.time_available ? basic.time : -1.;
  state.location = basic.location_available
    ? basic.location
    : GeoPoint::Invalid();
  state.track = basic.track;
  state.g_load = basic.acceleration.available
    ? basic.acceleration.g_load
    : 1.;
  state.wind = calculated.wind_available
    ? calculated.wind
    : SpeedVector::Zero();
  state.flying = calculated.flight.flying;

  return state;
}
