#include "Factory.hpp"
#include "Terrain/RasterTerrain.hpp"

bool
WaypointFactory::FallbackElevation(Waypoint &wp) const noexcept
{
  if (terrain == nullptr)
    return false;

  const TerrainHeight h = terrain->GetTerrainHeight(wp.location);
  if (h.IsSpecial())
    return false;

  wp.SetElevation(h.GetValue(), ElevationSource::Terrain);
  return true;
}
