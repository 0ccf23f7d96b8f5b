#pragma once

#include "Foundation/Geo/GeoPoint.hpp"
#include "TaskGlide/SpeedVector.hpp"

class RasterTerrain;

struct ThermalSourceEstimate {
  GeoPoint location;
  double ground_height;
};

/**
 * Where on the ground a thermal at @p location and @p altitude rose
 * from, following the lift upwind down to the terrain.
 *
 * @param terrain may be null
 */
ThermalSourceEstimate
EstimateThermalSource(const RasterTerrain *terrain, const GeoPoint &location,
                      double altitude, double lift, SpeedVector wind) noexcept;
