#pragma once

#include "MovingMap/CachedLayer.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Canvas;
class RasterTerrain;
class TerrainRenderer;
class TerrainShadingThread;
class WindowProjection;
struct TerrainRendererSettings;

/**
 * The map's background: white, with the terrain over it when terrain is
 * set and enabled.  Terrain shaded by the GPU program is kept in a
 * scrolling cached layer while the view stands or pans.  The terrain
 * renderer is made on first use and dropped with a new terrain.  UI
 * thread only.
 */
class BackgroundRenderer {
  const RasterTerrain *terrain = nullptr;
  std::unique_ptr<TerrainRenderer> renderer;

  /* light direction for slope shading */
  Angle shading_angle = Angle::Radians(-0.7853981633974483);

  /* the terrain renderer stays on the CPU (tests, slow drivers) */
  bool cpu_only = false;

  /* set: the terrain is shaded on a thread of its own, and this runs
     there after each new image */
  std::function<void()> shaded_callback;
  std::unique_ptr<TerrainShadingThread> shading;

  /* the shaded terrain while the view stands or pans; without alpha like
     the map's buffer, so that the shader needs no second compilation for
     another target */
  CachedLayer layer{true, true, true};
  /* the layer holds no terrain, only white */
  bool layer_blank = false;
  /* the content hash of the last frame drawn with the shader */
  std::uint64_t previous_hash = 0;

public:
  struct Counters {
    unsigned renders = 0, reuses = 0, directs = 0, scrolls = 0;
  };

private:
  Counters counters;

public:
  BackgroundRenderer() noexcept;
  ~BackgroundRenderer() noexcept;

  void SetTerrain(const RasterTerrain *_terrain) noexcept;

  void SetCPUOnly(bool _cpu_only) noexcept;

  /**
   * Shades the terrain on a thread of its own: a frame draws the newest
   * image that came back (none at first), and @p shaded runs on that
   * thread after each new image; it must only post a redraw request.
   */
  void SetThreaded(std::function<void()> shaded) noexcept;

  /** Threaded: waits until the image of the last drawn view is made. */
  void WaitShaded() noexcept;

  /** The contour interval (metres, 0 = none) of the terrain drawn last. */
  [[gnu::pure]] unsigned GetContourInterval() const noexcept;

  Angle GetShadingAngle() const noexcept { return shading_angle; }

  /**
   * The light direction for the slope-shading choice: 4 the screen
   * rotation − 45°, 3 the wind, 2 the sun, otherwise (or without the
   * value) −45°.
   */
  [[gnu::pure]] static Angle
  CalcShadingAngle(unsigned slope_shading, Angle screen_angle,
                   std::optional<Angle> wind_bearing,
                   std::optional<Angle> sun_azimuth) noexcept;

  void SetShadingAngle(Angle angle) noexcept { shading_angle = angle; }

  /** Fills white, then draws the terrain when enabled. */
  void Draw(Canvas &canvas, const WindowProjection &projection,
            const TerrainRendererSettings &settings);

  const Counters &GetCounters() const noexcept { return counters; }

  /** The terrain renderer; null before the first drawn terrain, and
      when threaded. */
  TerrainRenderer *GetRenderer() noexcept { return renderer.get(); }

private:
  /* everything the shaded terrain of a view depends on */
  std::uint64_t ContentHash(const TerrainRendererSettings &settings) const noexcept;

  /* false when no terrain lies on the canvas */
  bool DrawTerrain(Canvas &canvas, const WindowProjection &projection);
};
