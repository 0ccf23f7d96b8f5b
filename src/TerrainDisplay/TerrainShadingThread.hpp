#pragma once

#include "TerrainDisplay/RasterRenderer.hpp"
#include "TerrainDisplay/TerrainRenderer.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/OS/Thread/StandbyThread.hpp"

#include <functional>
#include <memory>

class GLTexture;
class RasterTerrain;

/**
 * Shades the terrain of the map's view on a thread of its own named
 * "TerrainShade": the UI thread hands it each frame's view and draws the
 * newest image that came back, so that neither a scan of the raster nor
 * the colouring nor a shader build holds up a frame.  The images are the
 * CPU images of TerrainRenderer (the same colours the hill-shade shader
 * computes).  One per terrain; it must be destroyed before the terrain.
 */
class TerrainShadingThread final : public StandbyThread {
  /* the shading thread's own */
  TerrainRenderer renderer;
  bool published_visible = false;

  /** runs on the shading thread after a new image; it must only post a
      redraw request */
  std::function<void()> callback;

  /* the newest view asked for (under #mutex) */
  struct Request {
    WindowProjection projection;
    TerrainRendererSettings settings;
    Angle light;
    TerrainFrameState state;
  } request;
  bool have_request = false;

  /* the newest image (under #mutex) */
  RasterImage ready;
  unsigned ready_contour_interval = 0;
  bool ready_new = false;

  /* the UI thread's */
  RasterImage shown;
  unsigned shown_contour_interval = 0;
  std::unique_ptr<GLTexture> texture;
  bool texture_changed = false;

public:
  TerrainShadingThread(const RasterTerrain &terrain,
                       std::function<void()> _callback) noexcept;

  /** Stops the thread and waits for it; UI thread (the texture goes). */
  ~TerrainShadingThread() noexcept override;

  /**
   * UI thread: asks for the image of this view, light and settings, and
   * takes the newest image that came back.  May throw when the thread
   * cannot be started.
   */
  void Update(const WindowProjection &projection,
              const TerrainRendererSettings &settings, Angle light);

  /** UI thread: draws the image taken by the last Update(). */
  void Draw(const WindowProjection &projection) noexcept;

  /** UI thread: whether the last Update() took an image to draw. */
  bool HasImage() const noexcept {
    return !shown.empty();
  }

  /** UI thread: the contour interval (metres, 0 = none) of that image. */
  unsigned GetContourInterval() const noexcept {
    return shown_contour_interval;
  }

  /** Waits until no request is pending or being shaded. */
  void WaitDone() noexcept;

protected:
  void Tick(std::unique_lock<std::mutex> &lock) noexcept override;
};
