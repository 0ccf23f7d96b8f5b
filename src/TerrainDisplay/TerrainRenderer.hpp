#pragma once

#include "TerrainDisplay/RasterRenderer.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "MovingMapProjection/WindowProjection.hpp"

#include <cstdint>

class Canvas;
class RasterTerrain;

/** The contour modes of TerrainRendererSettings::contours. */
enum class TerrainContours : std::uint8_t {
  OFF = 0,
  MOUNTAINS = 1,
  HIGHLANDS = 2,
  LOWLANDS = 3,
  SUPERFINE = 4,
  FIXED_256 = 5,
  FIXED_128 = 6,
  FIXED_64 = 7,
};

/**
 * What a terrain image depends on besides the view and the settings:
 * the user's idleness and the display, read on the UI thread.
 */
struct TerrainFrameState {
  /* 750 ms and 1500 ms without input */
  bool idle_750 = true, idle_1500 = true;
  bool epaper = false, slow_cpu = false;
  unsigned layout_scale = 1;
  /* 1.0 = 160 dpi */
  double pen_scale = 1;

  /** The present state (UI thread). */
  static TerrainFrameState Current() noexcept;
};

/**
 * The terrain's glue around a RasterRenderer: decides when the matrix
 * and image must be made again (view, quantisation, light, ramp,
 * contours, new tiles) and does it.  One thread at a time; drawing on
 * the UI thread.
 */
class TerrainRenderer {
  const RasterTerrain &terrain;

  /* the tile cache serial of the last scan */
  unsigned terrain_serial = 0;
  bool have_serial = false;

  TerrainRendererSettings settings;

  Angle last_sun_azimuth = Angle::Zero();

  /* the ramp the colour table was built from; -1 = none yet */
  int last_color_ramp = -1;

  double last_map_scale = -1;

  unsigned contour_interval = 0;

  WindowProjection compare_projection;
  bool have_projection = false;

  RasterRenderer raster_renderer;

  /* what Generate() did last: for tests and the benchmark */
  bool regenerated = false;

public:
  /** The terrain must outlive the renderer. */
  explicit TerrainRenderer(const RasterTerrain &_terrain) noexcept;

  const RasterTerrain &GetTerrain() const noexcept { return terrain; }

  const TerrainRendererSettings &GetSettings() const noexcept {
    return settings;
  }

  /** A change makes the next Generate() build everything again. */
  void SetSettings(const TerrainRendererSettings &_settings) noexcept;

  RasterRenderer &GetRasterRenderer() noexcept { return raster_renderer; }
  const RasterRenderer &GetRasterRenderer() const noexcept {
    return raster_renderer;
  }

  /** The contour interval in metres of the last Generate(); 0 = none. */
  unsigned GetContourInterval() const noexcept { return contour_interval; }

  /** Whether the last Generate() made a new image. */
  bool WasRegenerated() const noexcept { return regenerated; }

  /**
   * The contour interval (metres, 0 = none) for a mode at a zoom:
   * @p pen_scale (1.0 = 160 dpi), @p pixels_per_metre of the map and
   * the quantisation.
   */
  [[gnu::const]] static unsigned
  CalcContourInterval(TerrainContours mode, double pen_scale,
                      double pixels_per_metre, unsigned quantisation) noexcept;

  /**
   * Brings matrix and image up to date for the view and the light
   * azimuth.
   *
   * @return false when there is nothing to draw
   */
  bool Generate(const WindowProjection &projection, Angle sun_azimuth);

  /** The same with the state given, for a caller off the UI thread. */
  bool Generate(const WindowProjection &projection, Angle sun_azimuth,
                const TerrainFrameState &state);

  void Draw(Canvas &canvas, const WindowProjection &projection,
            float alpha = 1) noexcept {
    raster_renderer.Draw(canvas, projection, alpha);
  }
};

/** Whether two projections show the same view. */
[[gnu::pure]] bool
IsSameView(const WindowProjection &a, const WindowProjection &b) noexcept;
