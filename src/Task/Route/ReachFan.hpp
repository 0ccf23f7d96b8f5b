#pragma once

#include "Task/Route/FlatTriangleFan.hpp"
#include "Task/Route/ReachResult.hpp"
#include "Task/Route/RoutePoint.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

class RoutePolars;
class RasterHeightMap;

/**
 * The area the glider can reach from its position and altitude, flying
 * around terrain: a tree of fans on the flat plane centred on the
 * aircraft.
 */
class ReachFan {
  FlatProjection projection;
  FlatTriangleFanTree root;
  /** the average terrain height under the fan, 0 when unknown */
  int16_t terrain_base = 0;

public:
  ReachFan() noexcept = default;
  ReachFan(ReachFan &&) noexcept = default;
  ReachFan &operator=(ReachFan &&) noexcept = default;

  void Reset() noexcept;

  /**
   * @param terrain the map (read under the terrain's shared lock), or null
   * @param do_solve false: the fan holds only the aircraft's position
   * @return false when the aircraft is too low above the terrain
   */
  bool Solve(const AGeoPoint &origin, const RoutePolars &rpolars,
             const RasterHeightMap *terrain, bool do_solve = true);

  [[gnu::pure]] ReachResult FindPositiveArrival(const AGeoPoint &destination,
                                                const RoutePolars &rpolars) const noexcept;

  int GetTerrainBase() const noexcept { return terrain_base; }

  bool IsEmpty() const noexcept { return root.IsEmpty(); }

  const FlatProjection &GetProjection() const noexcept { return projection; }

  const FlatTriangleFanTree &GetRoot() const noexcept { return root; }

  void AcceptInOrder(FlatTriangleFanVisitor &visitor) const {
    root.AcceptInOrder(visitor);
  }
};
