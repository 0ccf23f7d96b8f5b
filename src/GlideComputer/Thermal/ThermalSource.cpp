#include "ThermalSource.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Terrain/RasterTerrain.hpp"

static GeoPoint
Upwind(const GeoPoint &location, SpeedVector wind, double seconds) noexcept
{
  return FindLatitudeLongitude(location, wind.bearing, seconds * wind.norm);
}

static double
GroundHeight(const RasterHeightMap &map, const GeoPoint &p) noexcept
{
  const TerrainHeight h = map.GetHeight(p);
  if (h.IsInvalid())
    return 0;
  return h.GetValue() < -29999 ? 0 : h.GetValue();
}

ThermalSourceEstimate
EstimateThermalSource(const RasterTerrain *terrain, const GeoPoint &location,
                      double altitude, double lift, SpeedVector wind) noexcept
{
  if (lift <= 0 || altitude <= 0)
    return {location, 0};

  if (terrain == nullptr)
    return {Upwind(location, wind, altitude / lift), 0};

  const RasterTerrain::Lease map(*terrain);
  const double step = altitude / 10;
  for (double e = altitude; e > -step / 2; e -= step) {
    const GeoPoint p = Upwind(location, wind, (altitude - e) / lift);
    const double ground = GroundHeight(*map, p);
    if (e <= ground) {
      const double t = (altitude - ground) / lift;
      const GeoPoint final_point = t > 0 ? Upwind(location, wind, t) : location;
      return {final_point, GroundHeight(*map, final_point)};
    }
  }

  /* below sea level all the way */
  const GeoPoint p = Upwind(location, wind, altitude / lift);
  return {p, GroundHeight(*map, p)};
}
