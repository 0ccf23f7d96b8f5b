#pragma once

#include "Task/Route/RoutePlanner.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

class RasterHeightMap;

/** The route planner with terrain as its obstacle. */
class TerrainRoute : public RoutePlanner {
  const RasterHeightMap *terrain = nullptr;

protected:
  /** where the last blocked link met the terrain, with the height there */
  AFlatGeoPoint inx{0, 0, 0};

public:
  /** The map, or null; read under the terrain's shared lock. */
  void SetTerrain(const RasterHeightMap *_terrain) noexcept {
    terrain = _terrain;
  }

  const RasterHeightMap *GetTerrain() const noexcept { return terrain; }

  /**
   * Where a straight glide from @p origin (at its altitude less the
   * safety height) towards @p destination first meets the terrain; an
   * invalid point when it does not, or without terrain.
   */
  [[gnu::pure]] GeoPoint Intersection(const AGeoPoint &origin,
                                      const AGeoPoint &destination) const noexcept;

protected:
  bool CheckClearance(const RouteLink &link) noexcept override;
  void AddNearby(const RouteLink &link) override;

private:
  void AddEdges(const RouteLink &to_obstacle, const RouteLink &blocked, int side);
};
