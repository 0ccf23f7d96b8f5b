#pragma once

#include "MovingMap/BackgroundRenderer.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "MovingMap/MapFrameData.hpp"
#include "MovingMapProjection/MapWindowProjection.hpp"
#include "MovingMap/ScreenStopWatch.hpp"
#include "Gauges/TextInBox.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Look/AircraftLook.hpp"
#include "Look/AirspaceLook.hpp"
#include "Look/ReachLook.hpp"
#include "Look/TaskLook.hpp"
#include "Look/WaypointLook.hpp"
#include "Geodata/Waypoint/WaypointLabelList.hpp"
#include "Look/TrailLook.hpp"
#include "Toolkit/Window/BufferWindow.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <array>
#include <memory>

class Canvas;
class RasterTerrain;
class TopographyStore;
class TopographyRenderer;
class CachedLayer;
struct TopographyLook;
class GlideComputer;
class TrailRenderer;
class AirspaceRenderer;
class AirspaceLabelPainter;
class Airspaces;
class Waypoints;
class WaypointRenderer;
class ProtectedTaskManager;
class ProtectedRoutePlanner;
class MapWeatherStations;

/**
 * The street-map tile layer drawn for base-map choice 3 in place of
 * terrain and topography; it covers the whole map.
 */
class MapTileLayer : public MapOverlay {
public:
  const char *GetLabel() const noexcept override { return ""; }
  bool IsInside(GeoPoint) const noexcept override { return true; }
};

/**
 * The weather-raster stage (the RASP field and time of the UI state) and
 * the per-frame forecast update; installed by the weather code, nothing
 * until then.
 */
inline Hook<void(Canvas &, const WindowProjection &, const MapUIState &)>
  map_render_weather{[](Canvas &, const WindowProjection &,
                        const MapUIState &) {}};

class MapWindow;

/**
 * Hands @p overlay (may be null) to @p map as its current overlay,
 * destroying the previous one; nothing without a map.
 */
void
SetMapWindowOverlay(MapWindow *map,
                    std::unique_ptr<MapOverlay> overlay) noexcept;

/** The topography's labels through @p block (earlier labels win). */
void
DrawTopographyLabels(Canvas &canvas, const WindowProjection &projection,
                     TopographyRenderer &renderer, LabelBlock &block) noexcept;

/**
 * The moving map: renders into its off-screen buffer, only when
 * something changed, in a fixed order of timed stages from the terrain
 * up to the own aircraft.  Renders from its own copy of the records and
 * settings (MapBlackboard, reached through GetBlackboard()), refreshed
 * by its owner before each frame.
 *
 * The stages above the topography are virtual operations that draw
 * nothing here; the layers that fill them override them.
 */
class MapWindow : public BufferWindow {
public:
  enum class FollowMode : uint32_t {
    /* the map follows the aircraft */
    SCREEN = 0,
    /* the user positions the map */
    PAN = 1,
  };

  struct Margins {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const Margins &) const noexcept = default;
  };

protected:
  MapBlackboardPtr blackboard;

  /* what the current frame reads of the blackboard */
  MapFrameData frame;

  FollowMode follow_mode = FollowMode::SCREEN;

  MapWindowProjection visible_projection;

  /* copied from visible_projection at the start of each frame */
  MapWindowProjection render_projection;

  const TopographyLook *topography_look;

  const RasterTerrain *terrain = nullptr;
  const TopographyStore *topography = nullptr;
  std::unique_ptr<TopographyRenderer> topography_renderer;
  /* when the topography's off-screen texture is drawn again */
  std::unique_ptr<CachedLayer> topography_layer;

  std::unique_ptr<MapTileLayer> base_map;

  /* the METAR/TAF stations; null: none drawn */
  const MapWeatherStations *noaa_store = nullptr;

public:
  /** The numbered overlay slots the weather layers share. */
  static constexpr unsigned kOverlaySlots = 25;

protected:
  /* drawn in slot order after the current overlay; empty slots are
     skipped */
  std::array<std::unique_ptr<MapOverlay>, kOverlaySlots> overlays;

  /* the one weather overlay outside the slots (forecast image, isobar
     tiles, thermal bands) */
  std::unique_ptr<MapOverlay> current_overlay;

  BackgroundRenderer background;

  /* its trace feeds the trail; may be null */
  GlideComputer *glide_computer = nullptr;

  AircraftLook aircraft_look;

  TrailLook trail_look;
  /* the type and scaling trail_look was made for */
  unsigned trail_look_key = ~0u;
  std::unique_ptr<TrailRenderer> trail_renderer;

  const Airspaces *airspaces = nullptr;
  AirspaceLook airspace_look;
  /* the class settings airspace_look was made for; 0 = not yet */
  std::uint64_t airspace_look_hash = 0;
  std::unique_ptr<AirspaceRenderer> airspace_renderer;
  /* keeps the label placements between frames */
  std::unique_ptr<AirspaceLabelPainter> airspace_label_painter;

  const Waypoints *waypoints = nullptr;
  const ProtectedTaskManager *task = nullptr;
  const ProtectedRoutePlanner *route_planner = nullptr;

  /* built at the first frame (they need the GL context) */
  bool looks_ready = false;
  TaskLook task_look;
  ReachLook reach_look;
  WaypointLook waypoint_look;
  /* the landable style waypoint_look was made for */
  unsigned waypoint_look_style = ~0u;
  std::unique_ptr<WaypointRenderer> waypoint_renderer;
  /* the sorted labels of the last frame, for the label step */
  WaypointLabelList waypoint_labels{0, 0, 0, 0};

  /* emptied at the start of every frame: earlier labels win */
  LabelBlock label_block;

  bool compass_visible = true;
  int32_t right_inset = 0;
  Margins margins;

  ScreenStopWatch stop_watch;

private:
  /* the stages the current Render() draws, by their order in it; all
     but while warming up */
  unsigned stage_count = 0;
  unsigned stages_begin = 0, stages_end = ~0u;

  /* the warm-up's next step; kWarmUpSteps: none pending */
  unsigned warm_up_step;
  std::unique_ptr<BufferCanvas> warm_up_buffer;

  /* a paint's request for the next one: the event loop waits for an
     event before it paints again */
  UI::Timer redraw_timer{[this] { Invalidate(); }};

protected:
  /** Marks the next stage for the stop watch; whether it is drawn. */
  bool Stage(const char *name) noexcept {
    stop_watch.Mark(name);
    const unsigned i = stage_count++;
    return i >= stages_begin && i < stages_end;
  }

public:
  /** Whether the next paints are still the warm-up's, which show white
      instead of the map (see WarmUp()). */
  bool IsWarmingUp() const noexcept;

  explicit MapWindow(const TopographyLook &_topography_look) noexcept;
  ~MapWindow() noexcept override;

  MapWindow(const MapWindow &) = delete;
  MapWindow &operator=(const MapWindow &) = delete;

  MapBlackboard &GetBlackboard() noexcept { return *blackboard; }
  const MapBlackboard &GetBlackboard() const noexcept { return *blackboard; }

  const MapWindowProjection &VisibleProjection() const noexcept {
    return visible_projection;
  }

  MapWindowProjection &SetVisibleProjection() noexcept {
    return visible_projection;
  }

  const MapWindowProjection &GetRenderProjection() const noexcept {
    return render_projection;
  }

  bool IsPanning() const noexcept { return follow_mode == FollowMode::PAN; }

  void SetFollowMode(FollowMode mode) noexcept { follow_mode = mode; }

  void SetTerrain(const RasterTerrain *_terrain) noexcept;
  void SetTopography(const TopographyStore *_topography) noexcept;

  const MapTileLayer *GetBaseMap() const noexcept { return base_map.get(); }

  /** Takes the tile layer (set once by the start-up code). */
  void SetBaseMap(std::unique_ptr<MapTileLayer> layer) noexcept {
    base_map = std::move(layer);
  }

  /**
   * Puts @p overlay (may be null) into @p slot (below kOverlaySlots,
   * others are ignored), destroying what the slot held, and redraws.
   */
  void SetOverlay(unsigned slot, std::unique_ptr<MapOverlay> overlay) noexcept;

  /** What @p slot holds (null when empty or out of range). */
  [[gnu::pure]] MapOverlay *GetOverlay(unsigned slot) const noexcept {
    return slot < kOverlaySlots ? overlays[slot].get() : nullptr;
  }

  /**
   * Empties @p slot only while it still holds @p expected, so that a
   * layer never removes what another one put there since.
   * @return whether the slot was emptied
   */
  bool ClearOverlayIf(unsigned slot, const MapOverlay *expected) noexcept;

  /** Replaces (and destroys) the current overlay; null clears it. */
  void SetCurrentOverlay(std::unique_ptr<MapOverlay> overlay) noexcept;

  MapOverlay *GetCurrentOverlay() const noexcept {
    return current_overlay.get();
  }

  /** Takes the current overlay out without destroying it. */
  std::unique_ptr<MapOverlay> TakeCurrentOverlay() noexcept;

  /** Also the source of the airspace warnings. */
  void SetGlideComputer(GlideComputer *gc) noexcept;

  void SetAirspaces(const Airspaces *_airspaces) noexcept;

  void SetWaypoints(const Waypoints *_waypoints) noexcept;

  /** The weather stations drawn and listed; may be null. */
  void SetNOAAStore(const MapWeatherStations *store) noexcept {
    noaa_store = store;
  }

  /** The task drawn and the task points among the waypoints; may be
      null. */
  void SetTask(const ProtectedTaskManager *_task) noexcept {
    task = _task;
  }

  /** The reach shading and the landables' reach; may be null. */
  void SetRoutePlanner(const ProtectedRoutePlanner *planner) noexcept {
    route_planner = planner;
  }

  /** The waypoint labels of the last frame, sorted by importance. */
  const WaypointLabelList &GetWaypointLabels() const noexcept {
    return waypoint_labels;
  }

  const TaskLook &GetTaskLook() const noexcept { return task_look; }

  /** Keeps the terrain renderer on the CPU. */
  void SetTerrainCPUOnly(bool cpu_only) noexcept {
    background.SetCPUOnly(cpu_only);
  }

  BackgroundRenderer &GetBackground() noexcept { return background; }
  ScreenStopWatch &GetStopWatch() noexcept { return stop_watch; }

  /** Stores the pixels covered by other windows; redraws on a change. */
  virtual void SetMargins(int32_t left, int32_t top, int32_t right,
                          int32_t bottom) noexcept;

  /**
   * The base-map choice in effect: tiles count as terrain without a
   * tile layer.
   */
  [[gnu::pure]] BaseMapChoice
  GetBaseMapChoice(BaseMapChoice ui_choice) const noexcept;

  /** The stage pipeline (public for off-screen rendering). */
  virtual void Render(Canvas &canvas, const PixelRect &rc);

  /**
   * The next paints draw the map in parts, into a buffer like its own
   * and straight onto the screen, each then covered with white, before
   * the first frame that shows it: the GL driver compiles what each draw
   * needs at its first use, which a software renderer takes tens of
   * milliseconds for, so that such a compile in a frame is no stall.
   * One part a paint, each asking for the next.
   */
  void WarmUp() noexcept;

  /** Invalidate() from the next turn of the event loop, which a paint
      that wants another one calls. */
  void InvalidateSoon() noexcept {
    redraw_timer.Schedule(UI::Duration::zero());
  }

protected:
  /** The current overlay, then the occupied slots in slot order. */
  virtual void RenderOverlays(Canvas &canvas);
  /* the stages that later layers fill; nothing here */
  virtual void DrawNOAAStations(Canvas &) {}
  /** The terrain and working reach as outlines or shading. */
  virtual void RenderFinalGlideShading(Canvas &canvas);
  /** The airspaces, when enabled in the map settings. */
  virtual void RenderAirspace(Canvas &canvas);
  virtual void DrawDistanceRings(Canvas &) {}
  /** the FAI triangle areas of the flight so far */
  virtual void DrawContest(Canvas &canvas);
  /** The active task and the planned route. */
  virtual void DrawTask(Canvas &canvas);
  /** Waypoint icons; their labels are collected for the label step. */
  virtual void DrawWaypoints(Canvas &canvas);
  /** Places and draws the sorted waypoint labels through the label
      block; a rejected label is not drawn. */
  virtual void DrawWaypointLabels(Canvas &canvas,
                                  const WaypointLabelList &labels);
  /** The last 600 s of the trace, without drift. */
  virtual void RenderTrail(Canvas &canvas, PixelPoint aircraft);
  virtual void DrawWaves(Canvas &) {}
  virtual void DrawThermalEstimate(Canvas &) {}
  /** The topography's labels through the label block. */
  virtual void RenderTopographyLabels(Canvas &canvas);
  virtual void RenderGlide(Canvas &) {}
  virtual void DrawTrackBearing(Canvas &, PixelPoint /* aircraft */) {}
  virtual void RenderMisc1(Canvas &) {}
  /** The best-cruise arrow around the aircraft. */
  virtual void RenderMisc2(Canvas &canvas,
                           const PixelRect & /* inside margins */,
                           PixelPoint aircraft);

  /* BufferWindow */
  void OnPaint(Canvas &canvas) override;
  void OnPaintBuffer(Canvas &canvas) override;

  /* Window */
  void OnCreate() override;
  void OnResize(PixelSize new_size) override;
  void OnDestroy() noexcept override;

  /**
   * The trail since @p earliest_time (seconds) with the map settings'
   * type; nothing without a glide computer.
   */
  void DrawTrail(Canvas &canvas, PixelPoint aircraft, double earliest_time,
                 bool allow_drift);

public:
  TrailRenderer *GetTrailRenderer() noexcept { return trail_renderer.get(); }
  LabelBlock &GetLabelBlock() noexcept { return label_block; }
  AirspaceLabelPainter &GetAirspaceLabelPainter() noexcept;
  const TrailLook &GetTrailLook() const noexcept { return trail_look; }
  const AirspaceLook &GetAirspaceLook() const noexcept { return airspace_look; }
  AirspaceRenderer *GetAirspaceRenderer() noexcept;

private:
  void PaintWarmUp(Canvas &canvas);
  void InitialiseLooks();
  void UpdateAirspaceLook();
  void DrawReach(Canvas &canvas, bool working, bool shade);
  void RenderTerrain(Canvas &canvas, BaseMapChoice choice);
  void RenderTopography(Canvas &canvas);
};
