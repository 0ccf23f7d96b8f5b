#include "GPSState.hpp"

using namespace std::chrono_literals;

void
GPSState::Reset() noexcept
{
  fix_quality = 0;
  fix_quality_available.Clear();
  satellites_used_available.Clear();
  satellite_ids_available.Clear();
  hdop = pdop = vdop = -1;
  real = false;
  replay = false;
  simulator = false;
  internal_gps = false;
}

void
GPSState::Expire(double clock) noexcept
{
  if (fix_quality_available.Expire(clock, 5s))
    fix_quality = 0;

  satellites_used_available.Expire(clock, 5s);
  satellite_ids_available.Expire(clock, 60s);
}
