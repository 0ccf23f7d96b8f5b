#pragma once

#include "Foundation/Geo/FlatBoundingBox.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/SearchPoint.hpp"

#include <vector>

/**
 * A polygon or point set of SearchPoints.  As a polygon it is open: no
 * edge from the last point back to the first is implied.
 */
class SearchPointVector : public std::vector<SearchPoint> {
public:
  using std::vector<SearchPoint>::vector;

  /** Recomputes every flat position with @p projection. */
  void Project(const FlatProjection &projection) noexcept;

  /**
   * Replaces the points by their convex hull; points on the hull's edges
   * within @p tolerance (or, if it is negative, within a tenth of the
   * turn test's own terms) and repeated points are dropped.  Returns
   * whether anything changed; if not, the order stays as it was.
   */
  bool PruneInterior(double tolerance);

  /** PruneInterior() with the relative tolerance. */
  bool PruneToHull() { return PruneInterior(-1); }

  /** Winding-number test on the open polygon; false for fewer than 3 points. */
  [[gnu::pure]] bool IsInside(const GeoPoint &pt) const noexcept;
  [[gnu::pure]] bool IsInside(FlatGeoPoint pt) const noexcept;

  /** The first of the nearest points; end() when empty. */
  [[gnu::pure]] const_iterator NearestIndex(FlatGeoPoint pt) const noexcept;

  const_iterator NextCircular(const_iterator i) const noexcept {
    ++i;
    return i == end() ? begin() : i;
  }

  const_iterator PreviousCircular(const_iterator i) const noexcept {
    return i == begin() ? std::prev(end()) : std::prev(i);
  }

  /** The box of the flat positions widened by one unit; zeros when empty. */
  [[gnu::pure]] FlatBoundingBox CalculateFlatBounds() const noexcept;

  [[gnu::pure]] GeoBounds CalculateGeoBounds() const noexcept;
};
