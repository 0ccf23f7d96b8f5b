#pragma once

#include "RasterBuffer.hpp"

#include <cstdint>

/**
 * One tile of the code stream: its rectangle in raster pixels (end
 * exclusive) and, while it is loaded, its heights.
 */
class RasterTile {
  unsigned xstart = 0, ystart = 0, xend = 0, yend = 0;
  unsigned width = 0, height = 0;

  /** set by every visibility check */
  unsigned distance = 0;

  /** wanted by the current tile update */
  bool request = false;

  RasterBuffer buffer;

public:
  void Set(unsigned _xstart, unsigned _ystart,
           unsigned _xend, unsigned _yend) noexcept {
    xstart = _xstart;
    ystart = _ystart;
    xend = _xend;
    yend = _yend;
    width = xend - xstart;
    height = yend - ystart;
  }

  /** back to the state of a new tile: empty, unloaded, not requested */
  void Clear() noexcept {
    Set(0, 0, 0, 0);
    distance = 0;
    request = false;
    buffer.Reset();
  }

  /** never to be loaded: its heights come from the overview */
  void MakeEmpty() noexcept {
    width = height = 0;
  }

  unsigned GetStartX() const noexcept { return xstart; }
  unsigned GetStartY() const noexcept { return ystart; }
  unsigned GetEndX() const noexcept { return xend; }
  unsigned GetEndY() const noexcept { return yend; }
  unsigned GetWidth() const noexcept { return width; }
  unsigned GetHeight() const noexcept { return height; }
  unsigned GetDistance() const noexcept { return distance; }

  bool IsEmpty() const noexcept {
    return width == 0 || height == 0;
  }

  bool IsLoaded() const noexcept {
    return buffer.IsDefined();
  }

  bool IsRequested() const noexcept {
    return request;
  }

  void SetRequest() noexcept {
    request = true;
  }

  void ClearRequest() noexcept {
    request = false;
  }

  void Unload() noexcept {
    buffer.Reset();
  }

  const RasterBuffer &GetBuffer() const noexcept {
    return buffer;
  }

  RasterBuffer &GetBuffer() noexcept {
    return buffer;
  }

  /**
   * Clears the request flag, stores the distance of (x, y) and tells
   * whether the tile is to be kept in the active list: within the radius,
   * or loaded.  An empty tile never is.
   */
  bool CheckVisibility(int x, int y, unsigned radius) noexcept;

  /** is the pixel inside the rectangle? */
  bool IsInside(unsigned x, unsigned y) const noexcept {
    return x - xstart < width && y - ystart < height;
  }

  /** the sample at an absolute pixel of a loaded tile; -32768 outside */
  TerrainHeight GetHeight(unsigned x, unsigned y) const noexcept {
    const unsigned dx = x - xstart, dy = y - ystart;
    if (dx >= buffer.GetWidth() || dy >= buffer.GetHeight())
      return TerrainHeight::Invalid();
    return TerrainHeight(buffer.Get(dx, dy));
  }

  /** interpolated at an absolute pixel of a loaded tile; -32768 outside */
  TerrainHeight GetInterpolatedHeight(unsigned x, unsigned y,
                                      unsigned fx, unsigned fy) const noexcept {
    const unsigned dx = x - xstart, dy = y - ystart;
    if (dx >= buffer.GetWidth() || dy >= buffer.GetHeight())
      return TerrainHeight::Invalid();
    return buffer.GetInterpolated(dx, dy, fx, fy);
  }
};
