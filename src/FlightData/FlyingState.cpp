#include "FlyingState.hpp"

void
FlyingState::Reset() noexcept
{
  flying = false;
  on_ground = false;
  powered = false;

  flight_time = 0;
  takeoff_time = -1;
  takeoff_location = GeoPoint::Invalid();

  release_time = -1;
  power_on_time = -1;
  power_off_time = -1;

  release_location = GeoPoint::Invalid();
  power_on_location = GeoPoint::Invalid();
  power_off_location = GeoPoint::Invalid();
  far_location = GeoPoint::Invalid();

  far_distance = -1;
  landing_time = -1;
  landing_location = GeoPoint::Invalid();
}
