#pragma once

#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Canvas/GeoScreenProjection.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

/**
 * Spherical Mercator projection of the map onto the screen (sphere of
 * radius 6371000 m), rotated by the screen angle in integer fixed point
 * and placed so that the geographic location lands on the screen origin.
 *
 * A plain value: renderers receive a copy or a constant reference.  The
 * owner sets the screen rectangle, origin, location, angle and scale,
 * then calls UpdateScreenBounds().
 */
class WindowProjection : public GeoScreenProjection {
  GeoPoint geo_location = GeoPoint::Invalid();
  PixelPoint screen_origin{0, 0};
  Angle screen_rotation = Angle::Zero();

  /* cosine and sine of the screen rotation, times 1024 */
  int32_t rotation_cos = 1024, rotation_sin = 0;

  /* pixels per radian of great-circle arc */
  double arc_scale = kEarthRadius;
  double inv_arc_scale = kInverseEarthRadius;

  /* pixels per metre at the centre latitude */
  double scale = 1.0;

  /* Mercator ordinate of the centre latitude */
  double center_y = 0;

  /* pixels per unit of Mercator ordinate */
  double mercator_scale = kEarthRadius;

  /* polynomial that replaces the Mercator formula near the centre
     latitude, and the largest latitude difference it is used for */
  double series_c0 = 0, series_c1 = 0, series_c2 = 0, series_c3 = 0;
  double series_limit = 0;

  PixelRect screen_rect{};
  GeoBounds screen_bounds = GeoBounds::Invalid();

public:
  static constexpr double kEarthRadius = 6371000;
  static constexpr double kInverseEarthRadius = 1.5696123057604772e-07;

  /** Beyond this latitude the Mercator ordinate is clamped to ±π. */
  static constexpr double kMercatorLimit = 1.4844222297453327;

  /** atan(sinh π): the latitude that inverse results are clamped to. */
  static constexpr double kInverseMercatorLimit = 1.4844222297453324;

  WindowProjection() noexcept = default;
  WindowProjection(const WindowProjection &) noexcept = default;
  WindowProjection &operator=(const WindowProjection &) noexcept = default;
  virtual ~WindowProjection() noexcept = default;

  /** The Mercator ordinate of @p latitude (radians), ±π beyond ±85.0511°. */
  [[gnu::const]] static double Mercator(double latitude) noexcept {
    if (latitude < -kMercatorLimit)
      return -3.1415926535897967;
    if (latitude > kMercatorLimit)
      return 3.1415926535897967;
    return std::asinh(std::tan(latitude));
  }

  /** Whether the projection has a valid centre. */
  bool IsValid() const noexcept {
    return geo_location.IsValid();
  }

  const GeoPoint &GetGeoLocation() const noexcept {
    return geo_location;
  }

  /** Sets the point drawn at the screen origin, stored as given. */
  void SetGeoLocation(const GeoPoint &location) noexcept {
    geo_location = location;
    UpdateCenterY();
  }

  PixelPoint GetScreenOrigin() const noexcept {
    return screen_origin;
  }

  void SetScreenOrigin(PixelPoint origin) noexcept {
    screen_origin = origin;
  }

  Angle GetScreenAngle() const noexcept {
    return screen_rotation;
  }

  /** @param angle the true bearing that points up on the screen */
  void SetScreenAngle(Angle angle) noexcept;

  int32_t GetRotationCos() const noexcept { return rotation_cos; }
  int32_t GetRotationSin() const noexcept { return rotation_sin; }

  const PixelRect &GetScreenRect() const noexcept {
    return screen_rect;
  }

  void SetScreenRect(const PixelRect &rect) noexcept {
    screen_rect = rect;
  }

  void SetScreenSize(PixelSize size) noexcept {
    screen_rect = PixelRect{size};
  }

  unsigned GetScreenWidth() const noexcept {
    return uint32_t(screen_rect.GetWidth());
  }

  unsigned GetScreenHeight() const noexcept {
    return uint32_t(screen_rect.GetHeight());
  }

  /** Pixels per metre at the centre latitude. */
  double GetScale() const noexcept {
    return scale;
  }

  /** Sets the pixels per metre at the centre latitude. */
  void SetScale(double scale) noexcept;

  /**
   * The scale at which one eighth of the smaller side covers @p map_scale
   * metres: the map scale that GetMapScale() gives back.
   */
  void SetMapScale(double map_scale) noexcept;

  /** The scale at which @p radius metres span half the smaller side. */
  void SetScaleToRadius(double radius) noexcept;

  /**
   * The scale at which the Mercator world is 256 × 2^@p z pixels wide,
   * so that web-map tiles of that level are drawn pixel for pixel.
   */
  void SetZoomLevel(double z) noexcept;

  /** Recomputes what depends on the centre latitude. */
  void UpdateCenterY() noexcept;

  double GetMercatorScale() const noexcept { return mercator_scale; }
  double GetCenterY() const noexcept { return center_y; }
  double GetSeriesLimit() const noexcept { return series_limit; }

  /** The fractional web-map zoom level of this projection. */
  [[gnu::pure]] double GetWebMapZoom() const noexcept {
    return std::log2(mercator_scale * 0.02454369260617026);
  }

  /** The smaller screen side in pixels. */
  [[gnu::pure]] unsigned GetMinScreenDistance() const noexcept {
    return std::min(GetScreenWidth(), GetScreenHeight());
  }

  /** Metres covered by one eighth of the smaller screen side. */
  [[gnu::pure]] double GetMapScale() const noexcept {
    return (GetMinScreenDistance() / 8) / scale;
  }

  /** The larger screen side in metres. */
  [[gnu::pure]] double GetScreenDistanceMeters() const noexcept {
    return std::max(GetScreenWidth(), GetScreenHeight()) / scale;
  }

  /** The screen position of @p location; clamped to the 32-bit range. */
  [[gnu::pure]] PixelPoint
  GeoToScreen(const GeoPoint &location) const noexcept final;

  [[gnu::pure]] GeoPoint ScreenToGeo(PixelPoint p) const noexcept;

  [[gnu::pure]] GeoPoint ScreenToGeo(int32_t x, int32_t y) const noexcept {
    return ScreenToGeo(PixelPoint{x, y});
  }

  /**
   * The screen position of @p location when it lies inside the screen
   * box and inside the screen rectangle.
   */
  [[gnu::pure]] std::optional<PixelPoint>
  GeoToScreenIfVisible(const GeoPoint &location) const noexcept;

  /** The location at the middle of the screen rectangle. */
  [[gnu::pure]] GeoPoint GetGeoScreenCenter() const noexcept;

  /** The locations of the top left, top right, bottom left and bottom
      right corners, in this order. */
  [[gnu::pure]] std::array<GeoPoint, 4> GetScreenCorners() const noexcept;

  /** Recomputes the geographic box of the screen corners; nothing
      while the location is invalid. */
  void UpdateScreenBounds() noexcept;

  const GeoBounds &GetScreenBounds() const noexcept {
    return screen_bounds;
  }

  /**
   * Whether an image rendered for @p other may be shown for this
   * projection: same scale, rotation within @p max_angle_degrees and
   * the other's centre within @p max_offset pixels of this one's.
   */
  [[gnu::pure]] bool IsCloseTo(const WindowProjection &other, int max_offset,
                               double max_angle_degrees) const noexcept;

private:
  void UpdateSeries() noexcept;
};
