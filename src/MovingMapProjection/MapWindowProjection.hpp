#pragma once

#include "MovingMapProjection/WindowProjection.hpp"

#include <array>

/**
 * The map window's projection: a WindowProjection whose scale locks to
 * web-map zoom levels 6 … 19, so that map tiles are drawn pixel for
 * pixel, and which knows the largest map scale the renderer allows.
 *
 * The map scale is the distance in metres covered by one eighth of the
 * smaller screen side.
 */
class MapWindowProjection : public WindowProjection {
public:
  /** The listed zoom levels, index 0 the closest. */
  static constexpr std::array<unsigned, 14> kZoomLevels{
    19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
  };

  /** Metres per pixel at zoom 0 on the equator: 6371000 × 2π / 256. */
  static constexpr double kZoom0MetresPerPixel = 156367.8655939107;

  /** A requested scale snaps to a zoom level closer than this. */
  static constexpr double kZoomSnap = 0.03;

private:
  /* the locked zoom level; 0 = none */
  unsigned zoom_level = 0;

  /* a scale was asked for before the first valid location */
  bool scale_pending = false;

  /* the widest map (metres) the renderer can draw; 0 = no limit */
  unsigned max_map_width = 0;

  /* the layout scale (1024 = 1.0) that GetMaxMapScale() divides by */
  unsigned layout_scale_1024 = 1024;

public:
  unsigned GetZoomLevel() const noexcept { return zoom_level; }
  bool IsScalePending() const noexcept { return scale_pending; }

  void SetMaxMapWidth(unsigned metres) noexcept { max_map_width = metres; }
  unsigned GetMaxMapWidth() const noexcept { return max_map_width; }

  void SetLayoutScale(unsigned scale_1024) noexcept {
    layout_scale_1024 = scale_1024;
  }

  /**
   * Stores the location (longitude normalised, latitude limited to the
   * poles) and keeps a locked zoom level exact at the new latitude, or
   * applies a scale that waited for the first location.
   */
  void SetGeoLocation(const GeoPoint &location) noexcept;

  /** Sets pixels per metre, snapping to a listed zoom level within 0.03. */
  void SetScale(double scale) noexcept;

  /** Sets the map scale (limited to GetMaxMapScale()), with snapping. */
  void SetMapScale(double map_scale) noexcept;

  /** Locks to web-map zoom level @p z. */
  void SetZoomLevel(unsigned z) noexcept;

  /** Locks to the listed zoom level nearest to @p map_scale. */
  void SetNearestZoomLevel(double map_scale) noexcept;

  /**
   * The map scale @p steps listed zoom levels away from the one nearest
   * to @p map_scale; positive steps zoom out.
   */
  [[gnu::pure]] double StepMapScale(double map_scale, int steps) const noexcept;

  /** The listed map scale nearest to @p map_scale. */
  [[gnu::pure]] double CalculateMapScale(double map_scale) const noexcept;

  /** Index into kZoomLevels of the level nearest to @p map_scale. */
  [[gnu::pure]] unsigned FindZoomIndex(double map_scale) const noexcept;

  [[gnu::pure]] double MapScaleToZoom(double map_scale) const noexcept;
  [[gnu::pure]] double ZoomToMapScale(double z) const noexcept;

  [[gnu::pure]] double ZoomIndexToMapScale(unsigned i) const noexcept {
    return ZoomToMapScale(kZoomLevels[i]);
  }

  /** The largest map scale the renderer allows; 0 = no limit. */
  [[gnu::pure]] double GetMaxMapScale() const noexcept;

  /** How many listed levels (from index 0) stay within GetMaxMapScale(). */
  [[gnu::pure]] unsigned GetZoomLevelCount() const noexcept;

  /** One eighth of the smaller screen side. */
  [[gnu::pure]] unsigned GetMapScalePixels() const noexcept {
    return GetMinScreenDistance() / 8;
  }

private:
  /* cos of the centre latitude, or 1 without a location */
  [[gnu::pure]] double LatitudeFactor() const noexcept;
};
