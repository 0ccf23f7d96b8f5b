#pragma once

#include "MovingMap/MapView.hpp"
#include "MovingMap/MapViewData.hpp"
#include "MovingMap/MapWindow.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Toolkit/Window/Timer.hpp"
#include "Toolkit/Controls/KineticScroll.hpp"
#include "Toolkit/Window/EventQueue.hpp"

#include <string_view>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct Look;
class MapDataSource;
class FinalGlideBarRenderer;
class VarioBarRenderer;
struct MapLayoutRects;
class SwipeRecognizer;
class RasterTerrain;
class TopographyStore;
class TerrainThread;
class TopographyThread;

/**
 * Called after every change of the visible projection, so that the rain
 * radar and satellite layers follow the view; nothing until the weather
 * code installs it.
 */
inline Hook<void(const MapWindowProjection &)> map_update_weather_views{
  [](const MapWindowProjection &) {}};

/** Runs the input event bound to a drawn gesture; false when none is. */
inline Hook<bool(std::string_view)> map_process_gesture{
  [](std::string_view) { return false; }};

/** Hands a key to the input events; false when none is bound. */
inline Hook<bool(unsigned)> map_process_key{[](unsigned) { return false; }};

/** The zoom input event: positive zooms in, negative out. */
inline Hook<void(int)> map_zoom_event{[](int) {}};

/** Whether the input events are in their default mode. */
inline Hook<bool()> map_input_default_mode{[] { return true; }};

/** Returns the input events to their default mode. */
inline Hook<void()> map_input_set_default_mode{[] {}};

class MapItemList;

/**
 * Shows the sorted items at a touched point ("Map elements at this
 * location"); the dialogs install it, nothing by default.
 */
inline Hook<void(const MapItemList &)> map_show_item_list{
  [](const MapItemList &) {}};

/** Whether a drawn gesture is bound to an input event. */
inline Hook<bool(std::string_view)> map_gesture_bound{
  [](std::string_view) { return false; }};

/** The description of the input event bound to a gesture; may be null. */
inline Hook<const char *(std::string_view)> map_gesture_label{
  [](std::string_view) -> const char * { return nullptr; }};

/** Opens the basic setup (a tap on the final glide bar). */
inline Hook<void()> map_show_basic_setup{[] {}};

/**
 * Stores a new orientation (circling or cruise) in the program's map
 * settings and sends them to the map; without it only the map's own
 * copy changes.
 */
inline Hook<void(bool circling, unsigned orientation)> map_set_orientation{
  [](bool, unsigned) {}};

/**
 * Stores the scales the pilot zoomed to (cruise, circling) in the
 * program's map settings, which are copied over the map's own before
 * each frame; without it only the map's copy changes.
 */
inline Hook<void(double cruise_scale, double circling_scale)>
  map_store_scales{[](double, double) {}};

/** Switches auto zoom off in the program's map settings, as above. */
inline Hook<void()> map_disable_auto_zoom{[] {}};

class GlueMapWindow;
class DeviceBlackboard;

/**
 * Shows the default map page and returns its map window; null when
 * there is none, or, with @p for_pan, when the map already pans.  The
 * shell installs the page switch; the default takes the registered map.
 */
extern Hook<GlueMapWindow *(bool for_pan)> map_activate_for_pan;

/** The blackboard whose simulator a drag on the aircraft steers. */
inline Hook<DeviceBlackboard *()> get_simulator_blackboard{
  []() -> DeviceBlackboard * { return nullptr; }};

/** Whether the display is a touch screen (larger tap tolerance). */
inline Hook<bool()> is_touch_screen{[] { return false; }};

/** The program's map window, set where it is created; may be null. */
void
RegisterMapWindow(GlueMapWindow *map) noexcept;

[[gnu::pure]] GlueMapWindow *
GetMapWindow() noexcept;

/** A map window exists and pans. */
[[gnu::pure]] bool
IsMapPanning() noexcept;

/** Pans the map to @p location (default input mode); false without map. */
bool
PanMapTo(const GeoPoint &location) noexcept;

/**
 * The simulated speed of a drag of @p length pixels: a third of a
 * metre per second per pixel at layout scale 1, limited to 1.1 times
 * the minimum-sink speed ... 100 m/s.
 */
[[gnu::const]] double
SimulatorDragSpeed(double length, unsigned layout_scale,
                   double min_sink_speed) noexcept;

/** track up -> north up -> target up -> heading up -> wind up -> track up */
[[gnu::const]] unsigned
NextMapOrientation(unsigned orientation) noexcept;

/** The (untranslated) name of an orientation. */
[[gnu::const]] const char *
MapOrientationName(unsigned orientation) noexcept;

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

  /* the shading thread made a new terrain image */
  UI::Notify shading_notify;
  /* its redraw, held back while the pointer or an animation brings
     frames anyway: a frame of its own would delay theirs */
  UI::Timer shading_redraw_timer;

  UI::Timer terrain_quantisation_timer;
  /* cleared by the loader threads too */
  std::atomic<bool> settled{false};

  UI::Timer zoom_timer;
  double zoom_start = 0, zoom_target = 0;
  std::chrono::steady_clock::time_point zoom_start_time;
  bool zooming = false;

  bool pinching = false;

public:
  enum DragMode : unsigned {
    DRAG_NONE = 0,
    /* one finger after or during a multi-touch */
    DRAG_MULTI = 1,
    DRAG_PINCH = 2,
    DRAG_PAN = 3,
    DRAG_GESTURE = 4,
    DRAG_SIMULATOR = 5,
  };

private:
  unsigned drag_mode = DRAG_NONE;

  UI::TimePoint mouse_down_clock{};
  bool mouse_down_set = false;
  GeoPoint drag_start_geo = GeoPoint::Invalid();
  PixelPoint drag_start{0, 0};
  /* the projection when the drag began */
  WindowProjection drag_projection;
  std::unique_ptr<SwipeRecognizer> gestures;
  bool ignore_single_click = false;
  bool arm_mapitem = false;

  KineticScroll kinetic_x{0.7}, kinetic_y{0.7};
  UI::PeriodicTimer kinetic_timer;

  UI::Timer map_item_timer;

  struct Pinch {
    double start_distance = 0, start_scale = 0;
    GeoPoint centre = GeoPoint::Invalid();
    PixelPoint centre_pixel{0, 0};
    PixelPoint a{0, 0}, b{0, 0};
    double start_angle = 0;
    Angle start_rotation = Angle::Zero();
    bool scaling = false, was_in_pan = false, pan_entered = false;
    bool reanchor_drag = false, rotating = false;
  } pinch;

  bool last_circling = false;
  bool display_mode_changed = false;

  /** the map shows GetFallbackLocation(): no position was known yet */
  bool showing_fallback = false;

  MapOffsetHistory offset_history;

  int32_t bottom_inset = 0;

  unsigned suspend_count = 0;
  bool redraw_pending = false;

  /* what the view reads, refreshed before every frame */
  MapViewData view;

  /* fills the blackboard before each frame; null: its owner does */
  MapDataSource *const data_source;

  /* the screen texts and bars; none until the owner sets the look */
  const Look *look = nullptr;
  std::unique_ptr<FinalGlideBarRenderer> final_glide_bar_renderer;
  std::unique_ptr<VarioBarRenderer> vario_bar_renderer;

public:
  /**
   * @param data_source copies the records, settings and UI state into
   * the map before each frame; null when the owner fills the blackboard
   * itself
   */
  explicit GlueMapWindow(const TopographyLook &topography_look,
                         MapDataSource *data_source = nullptr) noexcept;
  ~GlueMapWindow() noexcept override;

  /** The looks of the screen texts and bars (kept by reference). */
  void SetLook(const Look &_look) noexcept;

  void SetTerrain(RasterTerrain *terrain);
  void SetTopography(TopographyStore *topography);

  /** Refreshes the view inputs from the blackboard copy. */
  void ReadViewData() noexcept;

  const MapViewData &GetViewData() const noexcept { return view; }

  /** Replaces the view inputs until the next frame reads them again. */
  void SetViewData(const MapViewData &data) noexcept { view = data; }

  void SetPinching(bool _pinching) noexcept { pinching = _pinching; }

  unsigned GetDragMode() const noexcept { return drag_mode; }
  bool IsMapItemPending() const noexcept { return map_item_timer.IsPending(); }
  bool IsFlinging() const noexcept { return kinetic_timer.IsActive(); }

  /**
   * Collects the items near @p location and shows them; without any,
   * a message when @p show_empty_message.  The range is the tap's hit
   * radius with @p use_hit_radius, else 29 layout units.
   *
   * @return whether the list was shown
   */
  bool ShowMapItems(const GeoPoint &location, bool show_empty_message,
                    bool use_hit_radius);

  /** The map-item timer after a tap: the items in the default input
      mode or while panning, else only back to the default mode. */
  void OnMapItemClick(const GeoPoint &location);

  /** Pan mode on at @p location. */
  void SetPan(const GeoPoint &location) noexcept;

  /**
   * Pan mode on, or off with the circling or cruise zoom restored; a
   * full redraw either way.
   */
  void TogglePan() noexcept;

  /** Once per drag: pan mode from the current screen centre. */
  void EnterPanDuringDrag() noexcept;

  /** True when @p p hit the compass: cycles the orientation. */
  bool ToggleOrientation(PixelPoint p) noexcept;

  /** Whether a tap at @p p is on the final glide bar. */
  [[gnu::pure]] bool IsFinalGlideBarHit(PixelPoint p) const noexcept;

  /** One step of the fling (the kinetic timer's callback). */
  void KineticStep() noexcept;

  /* input, public for the tests' synthetic events */
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  bool OnMouseDouble(PixelPoint p) override;
  bool OnMouseWheel(PixelPoint p, int delta) override;
  bool OnMultiTouchDown() override;
  bool OnMultiTouchMove(PixelPoint a, PixelPoint b) override;
  bool OnMultiTouchUp() override;
  bool OnKeyDown(unsigned key_code) override;
  void OnCancelMode() noexcept override;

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

private:
  /** UI thread: the shading thread made a new terrain image. */
  void OnShadingDone() noexcept;

public:
  void SuspendDrawing() noexcept { ++suspend_count; }
  void ResumeDrawing() noexcept;

  void UpdateProjectionAndRedraw() noexcept;

  /** Where the map looks while no position is known: the middle of the
      terrain, the home waypoint, the waypoints' or the airspace's middle,
      else 0°/0°. */
  [[gnu::pure]] GeoPoint GetFallbackLocation() const noexcept;

  void SetBottomMargin(int32_t margin) noexcept;
  int32_t GetBottomMargin() const noexcept { return bottom_inset; }
  void SetRightInset(int32_t inset) noexcept;

  /** As MapWindow::SetMargins(); a change also moves the view. */
  void SetMargins(int32_t left, int32_t top, int32_t right,
                  int32_t bottom) noexcept override;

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
  /** The map's own set-up, then the cruise scale of the settings. */
  void OnCreate() override;
  void OnDestroy() noexcept override;

public:
  /** The buffer, then the pan cross, the page dots and the gesture. */
  void OnPaint(Canvas &canvas) override;

  /** The overlays drawn over the copied buffer (for tests). */
  void DrawPaintOverlays(Canvas &canvas) noexcept;

  /** The contour interval the scale legend shows; 0 for none. */
  unsigned GetContourInterval() noexcept;

  /** The texts about the pan centre, one per line. */
  std::vector<std::string> GetPanInfoLines() const;

protected:

  /** The distance rings, when the map settings show them. */
  void DrawDistanceRings(Canvas &canvas) override;
  /** The station icon at every weather station with a position. */
  void DrawNOAAStations(Canvas &canvas) override;
  /** The track line (not while circling). */
  void DrawTrackBearing(Canvas &canvas, PixelPoint aircraft) override;
  /** The best-cruise arrow, the wind, the compass rose, the team mate
      and the traffic. */
  void RenderMisc2(Canvas &canvas, const PixelRect &rc,
                   PixelPoint aircraft) override;
  /** The wave lines. */
  void DrawWaves(Canvas &canvas) override;
  /** Thermal sources; circling: the thermal estimate only. */
  void DrawThermalEstimate(Canvas &canvas) override;
  /** The terrain-collision marker. */
  void RenderGlide(Canvas &canvas) override;
  /** The turn-back marker and the detour-cost numbers. */
  void RenderMisc1(Canvas &canvas) override;

public:
  /** The pipeline, then (unless panning) the bars: "DrawGlueMisc". */
  void Render(Canvas &canvas, const PixelRect &rc) override;

  /** The client rectangle without the margins. */
  [[gnu::pure]] PixelRect GetMapRect() const noexcept;

  /** The text rectangles of the current map rectangle. */
  [[gnu::pure]] MapLayoutRects GetLayoutRects() const noexcept;

  /** The status line's text for the current state. */
  [[gnu::pure]] std::string GetStatusLineText() const noexcept;

  void DrawFinalGlide(Canvas &canvas, const MapLayoutRects &rects) const noexcept;
  void DrawVario(Canvas &canvas, const MapLayoutRects &rects) const noexcept;
  /** The thermal band at the top left (the map settings' profile). */
  void DrawThermalBand(Canvas &canvas,
                       const MapLayoutRects &rects) const noexcept;
  /** The flight-mode icon with the FLARM status. */
  void DrawFlightMode(Canvas &canvas,
                      const MapLayoutRects &rects) const noexcept;

protected:

private:
  void UpdateWeatherViews() noexcept {
    map_update_weather_views(visible_projection);
  }

  void RestartQuantisationTimer() noexcept;
  void OnQuantisationTimer() noexcept;
  void OnZoomTimer() noexcept;

  PixelRect GetMarginRect() const noexcept;

  void StartPinch(PixelPoint a, PixelPoint b) noexcept;
  void EndDrag() noexcept;
  /* moves the map so that @p geo (in drag_projection) lies under @p p */
  void DragTo(PixelPoint p) noexcept;
  void ReanchorDrag(PixelPoint p) noexcept;
};
