#pragma once

#include "Toolkit/Window/PaintWindow.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <functional>
#include <optional>

class TerrainRenderer;
class TopographyRenderer;

/**
 * The terrain settings page's preview: the map's current view drawn in
 * this window's own size with the terrain renderer's settings, and the
 * topography over it when enabled.
 */
class TerrainPreviewWindow : public PaintWindow {
public:
  /** the map's projection; null or invalid when there is none */
  using ProjectionSource = std::function<const WindowProjection *()>;

  /** the sun's azimuth when known */
  using SunSource = std::function<std::optional<Angle>()>;

  /** "Sun" of the slope shading modes */
  static constexpr unsigned SLOPE_SHADING_SUN = 2;

private:
  TerrainRenderer &renderer;
  TopographyRenderer *topography = nullptr;
  ProjectionSource get_projection;
  SunSource get_sun;

public:
  TerrainPreviewWindow(TerrainRenderer &_renderer, ProjectionSource projection,
                       SunSource sun) noexcept;

  /** Draws this topography over the terrain; null: none. */
  void SetTopography(TopographyRenderer *_topography) noexcept {
    topography = _topography;
  }

  /** @p map's view, centred in a screen of @p size. */
  [[gnu::pure]] static WindowProjection
  CenterProjection(const WindowProjection &map, PixelSize size) noexcept;

  /** The light azimuth for a slope shading mode. */
  [[gnu::const]] static Angle
  LightAzimuth(unsigned slope_shading, std::optional<Angle> sun) noexcept;

  void OnPaint(Canvas &canvas) override;
};
