#pragma once

#include "MovingMap/MapView.hpp"
#include "MovingMap/MapViewData.hpp"
#include "MovingMap/MapWindow.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <atomic>
#include <chrono>
#include <memory>

class RasterTerrain;
class TopographyStore;
class TerrainThread;
class TopographyThread;

/**
 * Called after every change of the visible projection, so that the rain
 * radar and satellite layers follow the view; nothing until the weather
 * code installs it.
 */
// Not installed yet: the weather services will install it.
inline Hook<void(const MapWindowProjection &)> map_update_weather_views{
  [](const MapWindowProjection &) {}};

/**
 * Copies the newest records, settings and UI state into the map's
 * blackboard before a frame, under the device blackboard's lock; the
 * shell installs it.  Nothing by default (the owner then copies them
 * itself).
 */
inline Hook<void(MapBlackboard &)> map_read_blackboard{[](MapBlackboard &) {}};

/**
 * A key pressed while the map has the focus: the input events take it
 * (the shell installs it).  Default: not handled.
 */
inline Hook<bool(unsigned key_code)> map_process_key{[](unsigned) { return false; }};

/** Whether the user has been idle for the given milliseconds; the
    toolkit's idle clock unless replaced. */
// The program keeps this default.
extern Hook<bool(unsigned)> map_user_idle;

/**
 * The map window with its view control: before every buffered frame it
 * refreshes the display mode, the screen angle and the aircraft's place
 * on the screen and applies auto zoom; it sets, limits and animates the
 * map scale, keeps the cruise and circling scales, and runs the loaders
 * of terrain and topography for the visible area.  UI thread only.
 */
class GlueMapWindow : public MapWindow {
  std::unique_ptr<TerrainThread> terrain_thread;
  std::unique_ptr<TopographyThread> topography_thread;

  /* the loaders finished: redraw on the UI thread */
  UI::Notify redraw_notify;

  UI::Timer terrain_quantisation_timer;
  /* cleared by the loader threads too */
  std::atomic<bool> settled{false};

  UI::Timer zoom_timer;
  double zoom_start = 0, zoom_target = 0;
  std::chrono::steady_clock::time_point zoom_start_time;
  bool zooming = false;

  bool pinching = false;
  unsigned drag_mode = 0;

  bool last_circling = false;
  bool display_mode_changed = false;

  MapOffsetHistory offset_history;

  int32_t bottom_inset = 0;

  unsigned suspend_count = 0;
  bool redraw_pending = false;

  /* what the view reads, refreshed before every frame */
  MapViewData view;

public:
  explicit GlueMapWindow(const TopographyLook &topography_look) noexcept;
  ~GlueMapWindow() noexcept override;

  void SetTerrain(RasterTerrain *terrain);
  void SetTopography(TopographyStore *topography);

  /** Refreshes the view inputs from the blackboard copy. */
  void ReadViewData() noexcept;

  const MapViewData &GetViewData() const noexcept { return view; }

  /** Replaces the view inputs until the next frame reads them again. */
  void SetViewData(const MapViewData &data) noexcept { view = data; }

  void SetPinching(bool _pinching) noexcept { pinching = _pinching; }

  bool IsSettled() const noexcept { return settled; }

  void SetLocation(const GeoPoint &location) noexcept;

  /** SetLocation() unless the move is at most half a pixel. */
  void SetLocationLazy(const GeoPoint &location) noexcept;

  /** Locks to the listed zoom level nearest to @p map_scale. */
  void SetMapScale(double map_scale) noexcept;

  /** Sets @p map_scale without choosing a listed level. */
  void SetMapScaleNow(double map_scale) noexcept;

  /** Zooms to @p map_scale over 180 ms (at once without a location). */
  void AnimateMapScale(double map_scale) noexcept;

  /** The circling or cruise scale, whichever applies now. */
  void RestoreMapScale() noexcept;

  /** Stores the visible scale as circling or cruise scale (not in pan mode). */
  void SaveDisplayModeScales() noexcept;

  [[gnu::pure]] double LimitMapScale(double map_scale) const noexcept;

  void DisableAutoZoom() noexcept;

  /** Redraws with a new view; postponed while drawing is suspended. */
  void FullRedraw() noexcept;
  void SuspendDrawing() noexcept { ++suspend_count; }
  void ResumeDrawing() noexcept;

  void UpdateProjectionAndRedraw() noexcept;

  void SetBottomMargin(int32_t margin) noexcept;
  int32_t GetBottomMargin() const noexcept { return bottom_inset; }
  void SetRightInset(int32_t inset) noexcept;

  void UpdateDisplayMode() noexcept;
  void UpdateScreenAngle() noexcept;
  void UpdateScreenPosition() noexcept;
  void UpdateAutoZoom() noexcept;
  void UpdateScreenBoundsAndLoaders() noexcept;

  /** Stops a zoom animation, applying its target. */
  void StopZoomAnimation() noexcept;

  bool IsZoomAnimating() const noexcept { return zooming; }

  /** One step of the zoom animation at @p elapsed_ms (for tests). */
  void ZoomStep(double elapsed_ms) noexcept;

protected:
  /** The trail length of the map settings, drifting while circling. */
  void RenderTrail(Canvas &canvas, PixelPoint aircraft) override;

  void OnPaintBuffer(Canvas &canvas) override;
  void OnDestroy() noexcept override;
  bool OnKeyDown(unsigned key_code) override;

private:
  void UpdateWeatherViews() noexcept {
    map_update_weather_views(visible_projection);
  }

  void RestartQuantisationTimer() noexcept;
  void OnQuantisationTimer() noexcept;
  void OnZoomTimer() noexcept;

  PixelRect GetMarginRect() const noexcept;
};
