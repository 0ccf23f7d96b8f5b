#pragma once

#include "GeodataTypes/Waypoint.hpp"

class RasterTerrain;

/**
 * What every waypoint reader carries: the origin and file number of the
 * waypoints it makes and the terrain for missing elevations.
 */
struct WaypointFactory {
  Waypoint::Origin origin;

  /** index of the file within its profile list */
  uint8_t file_num = 0;

  /** may be null */
  const RasterTerrain *terrain = nullptr;

  constexpr WaypointFactory(Waypoint::Origin _origin,
                            const RasterTerrain *_terrain = nullptr,
                            uint8_t _file_num = 0) noexcept
    :origin(_origin), file_num(_file_num), terrain(_terrain) {}

  /** A new waypoint at @p location with this factory's origin and file. */
  Waypoint Create(const GeoPoint &location) const noexcept {
    Waypoint wp(location);
    wp.origin = origin;
    wp.file_num = file_num;
    return wp;
  }

  /**
   * Gives the waypoint the terrain height at its location.  Without a
   * terrain, or where the terrain has no data or water, the waypoint is
   * left alone.
   *
   * @return true when the elevation was set
   */
  bool FallbackElevation(Waypoint &wp) const noexcept;
};
