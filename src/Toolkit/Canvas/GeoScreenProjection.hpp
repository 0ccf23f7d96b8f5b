#pragma once

#include "PixelTypes.hpp"

struct GeoPoint;

/**
 * Maps geographic points onto the screen.  The moving map's projection
 * implements it; the toolkit draws georeferenced images through it
 * without depending on the map.
 */
class GeoScreenProjection {
public:
  /** The screen position of @p location; may lie far outside the screen. */
  [[gnu::pure]] virtual PixelPoint
  GeoToScreen(const GeoPoint &location) const noexcept = 0;

protected:
  ~GeoScreenProjection() noexcept = default;
};
