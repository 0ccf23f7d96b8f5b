#include "InterceptPerformance.hpp"
#include "TaskGlide/AircraftStateFilter.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideResult.hpp"

InterceptPerformance
InterceptPerformance::FromGlidePolar(const GlidePolar &polar) noexcept
{
  return {
    0,
    polar.GetVBestLD(),
    polar.GetSBestLD(),
    polar.GetSMax(),
    polar.GetMC(),
    polar.GetVMax(),
  };
}

InterceptPerformance
InterceptPerformance::FromStateFilter(const AircraftStateFilter &filter) noexcept
{
  const double speed = filter.GetSpeed();
  const double climb = filter.GetClimbRate();
  return {0.01, speed, -climb, -climb, climb, speed};
}

InterceptPerformance
InterceptPerformance::FromGlideResult(const GlideResult &leg,
                                      const GlidePolar &polar) noexcept
{
  const double time = leg.time_elapsed;
  const bool timed = time > 0;
  const bool climbs = leg.height_climb > 0;

  const double speed = timed ? leg.vector.distance / time : 1;

  double descent = 0;
  if (timed)
    descent = climbs ? -leg.height_climb / time : leg.height_glide / time;

  return {
    0.001,
    speed,
    descent,
    polar.GetSBestLD(),
    timed && climbs ? polar.GetMC() : 0,
    speed,
  };
}
