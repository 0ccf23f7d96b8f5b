#pragma once

#include "MovingMap/GeoClip.hpp"
#include "Foundation/Geo/FlatBoundingBox.hpp"
#include "Foundation/Geo/FlatGeoPoint.hpp"
#include "Foundation/Geo/FlatProjection.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstddef>
#include <span>
#include <vector>

class FlatTriangleFanTree;
class WindowProjection;

/**
 * Offers @p add every fan of the reach tree under @p root whose own box
 * overlaps @p box: the root's boundary without its origin (the aircraft
 * is not on the outline), every deeper fan with its origin.  A subtree
 * whose box misses @p box is skipped whole; a fan that misses while its
 * subtree box overlaps still has its children walked.
 */
template<typename F>
void
AcceptReachInRange(const FlatTriangleFanTree &root, const FlatBoundingBox &box,
                   F &&add);

/**
 * The reach fans on screen as polygons of 16-bit points, ready for the
 * stencil union of the reach shading.  Every fan is kept whole however
 * many points it has: dropping part of one would draw a wrong reach
 * boundary.
 */
class ReachCompound {
public:
  static constexpr std::size_t MAX_POLYGONS = 300;

private:
  FlatProjection flat;
  const WindowProjection &projection;
  GeoClip clip;

  std::vector<unsigned> sizes;
  std::vector<BulkPixelPoint> points;

  /* per-fan scratch, kept to spare the allocations */
  std::vector<GeoPoint> geo, clipped;

public:
  ReachCompound(const FlatProjection &flat,
                const WindowProjection &projection);

  /** Adds one fan boundary; ignored with fewer than 3 points, when fewer
      than 3 remain after clipping, or once MAX_POLYGONS are held. */
  void AddFan(std::span<const FlatGeoPoint> fan);

  std::size_t GetPolygonCount() const noexcept { return sizes.size(); }
  const std::vector<unsigned> &GetSizes() const noexcept { return sizes; }
  const std::vector<BulkPixelPoint> &GetPoints() const noexcept {
    return points;
  }
};

#include "Task/Route/FlatTriangleFan.hpp"

namespace ReachCompoundDetail {

template<typename F>
void
Walk(const FlatTriangleFanTree &node, const FlatBoundingBox &box, F &add)
{
  if (!node.bounds_children.Overlaps(box))
    return;

  const auto &v = node.GetVertices();
  if (!v.empty() && node.GetBounds().Overlaps(box)) {
    std::span<const FlatGeoPoint> run(v);
    add(node.depth == 0 ? run.subspan(1) : run);
  }

  for (const auto &child : node.children)
    Walk(child, box, add);
}

} // namespace ReachCompoundDetail

template<typename F>
void
AcceptReachInRange(const FlatTriangleFanTree &root, const FlatBoundingBox &box,
                   F &&add)
{
  if (root.IsEmpty())
    return;
  ReachCompoundDetail::Walk(root, box, add);
}
