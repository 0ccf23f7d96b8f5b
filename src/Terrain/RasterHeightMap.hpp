#pragma once

#include "RasterTileCache.hpp"
#include "RasterProjection.hpp"

class BufferedReader;

/**
 * The terrain raster (tile cache) with its projection, and the height
 * queries on it.  The queries only read: hold the owner's lock shared
 * while calling them.
 */
class RasterHeightMap {
  RasterTileCache tile_cache;
  RasterProjection projection;

public:
  struct FirstIntersectionResult {
    /** the pixel reached */
    RasterLocation location;
    int height;

    /** false: the line stayed clear (or left the raster before any obstacle) */
    bool found;
  };

  RasterTileCache &GetTileCache() noexcept {
    return tile_cache;
  }

  const RasterTileCache &GetTileCache() const noexcept {
    return tile_cache;
  }

  const RasterProjection &GetProjection() const noexcept {
    return projection;
  }

  const GeoBounds &GetBounds() const noexcept {
    return tile_cache.GetBounds();
  }

  bool IsDefined() const noexcept {
    return tile_cache.IsValid();
  }

  unsigned GetWidth() const noexcept {
    return tile_cache.GetWidth();
  }

  unsigned GetHeight() const noexcept {
    return tile_cache.GetHeight();
  }

  /** Sets the projection from the cache's bounds and size. */
  void UpdateProjection() noexcept;

  /**
   * Reads a terrain cache file's content and sets the projection.
   *
   * @return false (the map reset) for a file of another version
   * @throws std::runtime_error (the map is then reset)
   */
  bool LoadCache(BufferedReader &reader);

  /** height at whole-pixel resolution; -32768 outside the raster */
  [[gnu::pure]]
  TerrainHeight GetHeight(const GeoPoint &location) const noexcept;

  /** bilinearly interpolated height; -32768 outside the raster */
  [[gnu::pure]]
  TerrainHeight GetInterpolatedHeight(const GeoPoint &location) const noexcept;

  /** the same at a fine raster position */
  [[gnu::pure]]
  TerrainHeight GetInterpolatedPixelHeight(unsigned fine_x,
                                           unsigned fine_y) const noexcept {
    return tile_cache.GetInterpolatedHeight(fine_x, fine_y);
  }

  /**
   * Fills @p n heights sampled evenly from @p start to @p end; entries
   * outside the raster get -32768.
   */
  void ScanLine(const GeoPoint &start, const GeoPoint &end,
                TerrainHeight *buffer, unsigned n,
                bool interpolate) const noexcept;

  /**
   * Follows the glide line from @p origin (at @p origin_height) to
   * @p destination, losing @p height_drop over the whole way, and finds
   * the first place where it meets the terrain (water counts as 0 m) or
   * comes below @p min_height.
   *
   * @return the last clear location before that place; an invalid point
   * when the line stays clear, leaves the raster, meets a place without
   * data or reaches the ground first, and when both ends lie in one pixel
   */
  [[gnu::pure]]
  GeoPoint Intersection(const GeoPoint &origin, int origin_height,
                        int height_drop, const GeoPoint &destination,
                        int min_height) const noexcept;

  /**
   * The route planner's search, in whole pixels: walks from @p start to
   * @p end with the line height starting at @p start_height and rising
   * by @p slope / 4096 m per pixel step, and climbs over obstacles
   * (terrain plus @p safety_height) up to @p ceiling.  With
   * @p limit_line, the line never rises above the larger of the start
   * and end heights (raised by higher obstacles).
   */
  [[gnu::pure]]
  FirstIntersectionResult FirstIntersection(RasterLocation start,
                                            RasterLocation end,
                                            int start_height, int end_height,
                                            int slope, int ceiling,
                                            int safety_height,
                                            bool limit_line) const noexcept;

private:
  bool IsInside(RasterLocation pixel) const noexcept {
    return unsigned(pixel.x) < tile_cache.GetWidth() &&
      unsigned(pixel.y) < tile_cache.GetHeight();
  }
};
