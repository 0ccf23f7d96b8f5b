#pragma once

#include "Foundation/Geo/GeoPoint.hpp"

#include <cstddef>

class Canvas;
class WindowProjection;

/**
 * One layer of the moving map that is not a fixed renderer: a
 * geo-referenced picture, a set of web-map tiles or a forecast layer.
 * The map window owns overlays through this interface and draws them in
 * its "RenderOverlays" stage; the map item list asks whether a touched
 * point lies on one and what to say about it.
 */
class MapOverlay {
public:
  virtual ~MapOverlay() noexcept = default;

  /** Display name (UTF-8), shown in the map item list. */
  virtual const char *GetLabel() const noexcept = 0;

  /** Whether the overlay covers @p p. */
  virtual bool IsInside(GeoPoint p) const noexcept = 0;

  /**
   * Writes a text about the overlay at @p p into @p buffer.
   * @return false when there is nothing to say (the default)
   */
  virtual bool GetInfoAt([[maybe_unused]] GeoPoint p,
                         [[maybe_unused]] char *buffer,
                         [[maybe_unused]] std::size_t size) const noexcept {
    return false;
  }

  /** Draws the overlay; must not throw (a failure draws nothing). */
  virtual void Draw(Canvas &canvas, const WindowProjection &projection) = 0;
};
