#pragma once

#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <cstddef>
#include <vector>

/**
 * A longitude/latitude box that the map renderers clip their shapes to
 * before projecting, so that nothing far outside the screen reaches the
 * projection.  Longitudes are taken relative to the west edge, so a box
 * across the date line works too.
 */
class GeoClip {
  double west, east, south, north;
  /* east minus west, in 0..2π */
  double width;

public:
  explicit GeoClip(const GeoBounds &bounds) noexcept;

  double GetWest() const noexcept { return west; }
  double GetWidth() const noexcept { return width; }

  /**
   * Clips the segment @p a - @p b in place; false when nothing of it
   * lies inside.
   */
  bool ClipLine(GeoPoint &a, GeoPoint &b) const noexcept;

  /**
   * Clips the closed polygon of @p n points into @p out (replaced);
   * returns its size, fewer than 3 meaning nothing to draw (then @p out
   * is empty).
   */
  std::size_t ClipPolygon(std::vector<GeoPoint> &out,
                          const GeoPoint *points, std::size_t n) const;
};
