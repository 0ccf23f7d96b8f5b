#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapWeatherStations.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapDataSource.hpp"
#include "TerrainDisplay/TerrainThread.hpp"
#include "TerrainDisplay/Topography/TopographyThread.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "TerrainDisplay/TerrainRenderer.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "MovingMap/MapScreenTexts.hpp"
#include "MovingMap/MapDecorations.hpp"
#include "Forms/Scroll/SwipeRecognizer.hpp"
#include "Gauges/FinalGlideBarRenderer.hpp"
#include "Gauges/VarioBarRenderer.hpp"
#include "Gauges/Charts/ThermalBandRenderer.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/DerivedInfo.hpp"

#include <cmath>

using std::chrono::milliseconds;

GlueMapWindow::GlueMapWindow(const TopographyLook &topography_look,
                             MapDataSource *_data_source) noexcept
  :MapWindow(topography_look),
   redraw_notify([this] { FullRedraw(); }),
   shading_notify([this] { OnShadingDone(); }),
   shading_redraw_timer([this] { FullRedraw(); }),
   terrain_quantisation_timer([this] { OnQuantisationTimer(); }),
   zoom_timer([this] { OnZoomTimer(); }),
   kinetic_timer([this] { KineticStep(); }),
   map_item_timer([this] {
     /* the item list of the tapped point */
     OnMapItemClick(drag_start_geo);
   }),
   data_source(_data_source)
{
  /* shading the terrain must not hold up a frame */
  background.SetThreaded([this] {
    settled = false;
    shading_notify.SendNotification();
  });
}

void
GlueMapWindow::OnShadingDone() noexcept
{
  if (drag_mode != DRAG_NONE || kinetic_timer.IsActive() || zooming)
    /* the next frame of the drag or animation shows the new image; this
       timer only covers a pause in it */
    shading_redraw_timer.SchedulePreserve(std::chrono::milliseconds(50));
  else
    FullRedraw();
}

GlueMapWindow::~GlueMapWindow() noexcept
{
  if (GetMapWindow() == this)
    RegisterMapWindow(nullptr);
  /* the loaders reach this window: stop them first */
  terrain_thread.reset();
  topography_thread.reset();
  background.SetThreaded({});
}

void
GlueMapWindow::OnCreate()
{
  MapWindow::OnCreate();

  /* the profile's start zoom: without it the map would keep the fixed
     zoom of the plain map window */
  if (data_source != nullptr)
    data_source->ReadMapData(*blackboard);
  ReadViewData();
  if (view.cruise_scale > 0)
    visible_projection.SetScale(view.cruise_scale);
}

void
GlueMapWindow::OnDestroy() noexcept
{
  terrain_thread.reset();
  topography_thread.reset();
  terrain_quantisation_timer.Cancel();
  zoom_timer.Cancel();
  kinetic_timer.Cancel();
  map_item_timer.Cancel();
  if (GetMapWindow() == this)
    RegisterMapWindow(nullptr);
  MapWindow::OnDestroy();
}

void
GlueMapWindow::SetTerrain(RasterTerrain *terrain)
{
  terrain_thread.reset();
  MapWindow::SetTerrain(terrain);
  if (terrain != nullptr)
    terrain_thread = std::make_unique<TerrainThread>(*terrain, [this] {
      /* loader thread: only flags and a thread-safe notification */
      settled = false;
      redraw_notify.SendNotification();
    });
}

void
GlueMapWindow::SetTopography(TopographyStore *store)
{
  topography_thread.reset();
  MapWindow::SetTopography(store);
  if (store != nullptr)
    topography_thread = std::make_unique<TopographyThread>(*store, [this] {
      settled = false;
      redraw_notify.SendNotification();
    });
}

void
GlueMapWindow::ReadViewData() noexcept
{
  view = GetMapViewData(*blackboard);
}

PixelRect
GlueMapWindow::GetMarginRect() const noexcept
{
  const PixelRect r = visible_projection.GetScreenRect();
  return {r.left + margins.left, r.top + margins.top,
          r.right - margins.right, r.bottom - margins.bottom};
}

void
GlueMapWindow::SetLocation(const GeoPoint &location) noexcept
{
  /* a place chosen (home, a pan, a fix) ends the look at the data */
  showing_fallback = false;
  visible_projection.SetGeoLocation(location);
  UpdateWeatherViews();
}

void
GlueMapWindow::SetLocationLazy(const GeoPoint &location) noexcept
{
  const GeoPoint &current = visible_projection.GetGeoLocation();
  if (current.IsValid() &&
      current.Distance(location) * visible_projection.GetScale() <= 0.5)
    return;
  SetLocation(location);
}

double
GlueMapWindow::LimitMapScale(double map_scale) const noexcept
{
  return ::LimitMapScale(map_scale, {view.circling, view.min_sink_speed,
                                     visible_projection.GetMaxMapWidth()});
}

void
GlueMapWindow::SaveDisplayModeScales() noexcept
{
  if (IsPanning())
    return;

  const double scale = visible_projection.GetScale();
  if (view.circling && view.circle_zoom_enabled)
    view.circling_scale = scale;
  else
    view.cruise_scale = scale;

  SetMapViewScales(*blackboard, view.cruise_scale, view.circling_scale);
  map_store_scales(view.cruise_scale, view.circling_scale);
  Profile::SetInteger("ClimbMapScale", int(view.circling_scale * 10000));
  Profile::SetInteger("CruiseMapScale", int(view.cruise_scale * 10000));
}

void
GlueMapWindow::SetMapScale(double map_scale) noexcept
{
  StopZoomAnimation();
  visible_projection.SetNearestZoomLevel(map_scale);
  UpdateWeatherViews();
  SaveDisplayModeScales();
}

void
GlueMapWindow::SetMapScaleNow(double map_scale) noexcept
{
  StopZoomAnimation();
  visible_projection.SetMapScale(map_scale);
  UpdateWeatherViews();
  SaveDisplayModeScales();
}

void
GlueMapWindow::RestoreMapScale() noexcept
{
  StopZoomAnimation();

  double scale = view.circling && view.circle_zoom_enabled
    ? view.circling_scale : view.cruise_scale;

  const unsigned max_width = visible_projection.GetMaxMapWidth();
  if (max_width > 0)
    scale = std::max(scale, visible_projection.GetMinScreenDistance() * 0.125 /
                     max_width);

  /* a stored scale of 0 (never set) would make an infinite map */
  if (scale > 0)
    visible_projection.SetScale(scale);
  UpdateWeatherViews();
}

void
GlueMapWindow::TogglePan() noexcept
{
  switch (follow_mode) {
  case FollowMode::SCREEN:
    follow_mode = FollowMode::PAN;
    break;

  case FollowMode::PAN:
    follow_mode = FollowMode::SCREEN;
    RestoreMapScale();
    break;
  }

  FullRedraw();
}

void
GlueMapWindow::DisableAutoZoom() noexcept
{
  if (!view.auto_zoom_enabled || (view.circling && view.circle_zoom_enabled))
    return;

  view.auto_zoom_enabled = false;
  DisableMapAutoZoom(*blackboard);
  map_disable_auto_zoom();
  Profile::Set("AutoZoom", "0");
  AddStatusMessage(TranslateText("Auto. zoom off"));
}

void
GlueMapWindow::StopZoomAnimation() noexcept
{
  if (!zooming)
    return;
  zooming = false;
  zoom_timer.Cancel();
  visible_projection.SetMapScale(zoom_target);
}

void
GlueMapWindow::AnimateMapScale(double x) noexcept
{
  x = LimitMapScale(x);
  if (!visible_projection.IsValid()) {
    SetMapScaleNow(x);
    UpdateProjectionAndRedraw();
    return;
  }

  StopZoomAnimation();

  const double start = visible_projection.GetMapScale();

  /* store the final scale, then go back to the start */
  const double old_scale = visible_projection.GetScale();
  visible_projection.SetMapScale(x);
  SaveDisplayModeScales();
  visible_projection.WindowProjection::SetScale(old_scale);

  if (!IsZoomAnimated(start, x)) {
    SetMapScaleNow(x);
    UpdateProjectionAndRedraw();
    return;
  }

  zoom_start = start;
  zoom_target = x;
  zoom_start_time = std::chrono::steady_clock::now();
  zooming = true;
  zoom_timer.Schedule(milliseconds(16));
  ZoomStep(0);
}

void
GlueMapWindow::ZoomStep(double elapsed_ms) noexcept
{
  if (!zooming)
    return;

  if (elapsed_ms >= kZoomAnimationMs) {
    zooming = false;
    zoom_timer.Cancel();
    visible_projection.SetMapScale(zoom_target);
    UpdateWeatherViews();
    UpdateProjectionAndRedraw();
    return;
  }

  visible_projection.SetMapScale(ZoomAnimationScale(zoom_start, zoom_target,
                                                    elapsed_ms));
  UpdateWeatherViews();
  UpdateProjectionAndRedraw();
}

void
GlueMapWindow::OnZoomTimer() noexcept
{
  const double elapsed = std::chrono::duration<double, std::milli>(
    std::chrono::steady_clock::now() - zoom_start_time).count();
  ZoomStep(elapsed);
  if (zooming)
    zoom_timer.Schedule(milliseconds(16));
}

void
GlueMapWindow::FullRedraw() noexcept
{
  if (suspend_count > 0) {
    redraw_pending = true;
    return;
  }

  UpdateDisplayMode();
  UpdateProjectionAndRedraw();
}

void
GlueMapWindow::ResumeDrawing() noexcept
{
  if (suspend_count == 0)
    return;
  if (--suspend_count == 0 && redraw_pending) {
    redraw_pending = false;
    FullRedraw();
  }
}

void
GlueMapWindow::UpdateProjectionAndRedraw() noexcept
{
  UpdateScreenAngle();
  UpdateScreenPosition();
  UpdateAutoZoom();
  UpdateScreenBoundsAndLoaders();
  Invalidate();
  RestartQuantisationTimer();
}

void
GlueMapWindow::SetBottomMargin(int32_t margin) noexcept
{
  if (margin == bottom_inset)
    return;
  bottom_inset = margin;
  UpdateProjectionAndRedraw();
}

void
GlueMapWindow::SetRightInset(int32_t inset) noexcept
{
  if (inset == right_inset)
    return;
  right_inset = inset;
  UpdateProjectionAndRedraw();
}

void
GlueMapWindow::SetMargins(int32_t left, int32_t top, int32_t right,
                          int32_t bottom) noexcept
{
  if (Margins{left, top, right, bottom} == margins)
    return;
  MapWindow::SetMargins(left, top, right, bottom);
  UpdateProjectionAndRedraw();
}

void
GlueMapWindow::UpdateDisplayMode() noexcept
{
  if (view.circling != last_circling) {
    display_mode_changed = true;
    if (view.circling)
      offset_history.Reset();
    last_circling = view.circling;
  }

  if (display_mode_changed && !IsPanning() && !pinching) {
    display_mode_changed = false;
    if (view.circle_zoom_enabled)
      RestoreMapScale();
  }
}

void
GlueMapWindow::UpdateScreenAngle() noexcept
{
  compass_visible = true;
  if (!IsPanning() && !pinching) {
    ScreenAngleInput in;
    in.orientation = MapOrientation(view.circling ? view.circling_orientation
                                    : view.cruise_orientation);
    in.track = view.track;
    in.heading = view.heading;
    in.target_bearing = view.target_bearing;
    in.wind_bearing = view.wind_bearing;
    visible_projection.SetScreenAngle(CalcScreenAngle(in));
  }
  UpdateWeatherViews();
}

void
GlueMapWindow::UpdateScreenPosition() noexcept
{
  const PixelRect r = GetMarginRect();
  const PixelPoint center{(r.left + r.right) / 2, (r.top + r.bottom) / 2};

  if (pinching || drag_mode == 1) {
    if (IsPanning())
      visible_projection.SetScreenOrigin(center);
  } else {
    ScreenPositionInput in;
    in.rect = r;
    in.circling = view.circling;
    in.pan_mode = IsPanning();
    in.orientation = MapOrientation(view.circling ? view.circling_orientation
                                    : view.cruise_orientation);
    in.glider_screen_position = view.glider_screen_position;
    in.bias = MapShiftBias(view.map_shift_bias);
    if (view.track && view.ground_speed) {
      in.track = view.track;
      in.ground_speed = *view.ground_speed;
    }
    if (!view.task_state_3)
      in.target_bearing = view.target_bearing;
    in.screen_angle = visible_projection.GetScreenAngle();
    in.screen_size = visible_projection.GetScreenRect().GetSize();
    visible_projection.SetScreenOrigin(CalcScreenOrigin(in, offset_history));
  }

  if (!IsPanning()) {
    if (view.circling && view.thermal.IsValid() && view.location.IsValid())
      SetLocation(CalcCirclingCenter(view.location, view.thermal,
                                     visible_projection.GetMapScale()));
    else if (view.location.IsValid())
      SetLocationLazy(view.location);
    else if (!visible_projection.IsValid() || showing_fallback) {
      /* no position yet: the map still draws (scale, north arrow, GPS
         status, the data and the hint) around the data's middle, and
         follows data loaded later */
      const GeoPoint fallback = GetFallbackLocation();
      if (!visible_projection.IsValid() ||
          fallback != visible_projection.GetGeoLocation())
        SetLocation(fallback);
      showing_fallback = true;
    }

    if (view.location.IsValid())
      showing_fallback = false;
  }

  UpdateWeatherViews();
}

GeoPoint
GlueMapWindow::GetFallbackLocation() const noexcept
{
  if (terrain != nullptr)
    return terrain->GetBounds().GetCenter();
  if (waypoints != nullptr && !waypoints->IsEmpty()) {
    if (const auto &home = waypoints->GetHome())
      return home->location;
    if (waypoints->GetProjection().IsValid())
      return waypoints->GetProjection().GetCenter();
  }
  if (airspaces != nullptr && !airspaces->IsEmpty() &&
      airspaces->GetProjection().IsValid())
    return airspaces->GetProjection().GetCenter();
  return GeoPoint{Angle::Zero(), Angle::Zero()};
}

void
GlueMapWindow::UpdateAutoZoom() noexcept
{
  if ((view.circling && view.circle_zoom_enabled) || IsPanning() ||
      pinching || !view.auto_zoom_enabled || !(view.auto_zoom_distance > 0))
    return;

  visible_projection.SetMapScale(
    CalcAutoZoomMapScale(view.auto_zoom_distance, view.circling,
                         view.glider_screen_position,
                         view.max_auto_zoom_distance));

  view.cruise_scale = visible_projection.GetScale();
  SetMapViewScales(*blackboard, view.cruise_scale, view.circling_scale);
  map_store_scales(view.cruise_scale, view.circling_scale);
}

void
GlueMapWindow::UpdateScreenBoundsAndLoaders() noexcept
{
  visible_projection.UpdateScreenBounds();
  if (!visible_projection.IsValid())
    return;

  try {
    if (topography_thread != nullptr && view.topography_enabled)
      topography_thread->Trigger(visible_projection);
    if (terrain_thread != nullptr)
      terrain_thread->Trigger(visible_projection);
  } catch (...) {
    LogError(std::current_exception());
  }
}

void
GlueMapWindow::RestartQuantisationTimer() noexcept
{
  if (IsUserIdle(1500) && !terrain_quantisation_timer.IsPending()) {
    /* a redraw for new data while nobody works the map: the frame it
       asks for is the settled one, and a second frame 750 ms later
       would only repeat it */
    settled = true;
    return;
  }

  settled = false;
  terrain_quantisation_timer.Schedule(milliseconds(750));
}

void
GlueMapWindow::OnQuantisationTimer() noexcept
{
  Invalidate();
  if (IsUserIdle(1500))
    settled = true;
  else
    terrain_quantisation_timer.Schedule(milliseconds(750));
}

void
GlueMapWindow::RenderTrail(Canvas &canvas, PixelPoint aircraft)
{
  const MapSettings &settings = GetBlackboard().GetMapSettings();
  const double now = GetBlackboard().Basic().time;
  double earliest;
  switch (settings.trail.length) {
  case 1: // "Long"
    earliest = now - 3600;
    break;
  case 2: // "Short"
    earliest = now - 600;
    break;
  case 3: // "Full"
    earliest = 0;
    break;
  default:
    return;
  }

  const bool drift = settings.trail.wind_drift_enabled &&
    GetBlackboard().GetUIState().IsCircling() &&
    render_projection.GetMapScale() <= 2000;
  DrawTrail(canvas, aircraft, std::max(earliest, 0.), drift);
}

void
GlueMapWindow::OnPaintBuffer(Canvas &canvas)
{
  /* this frame draws the latest terrain image */
  shading_redraw_timer.Cancel();

  if (data_source != nullptr)
    data_source->ReadMapData(*blackboard);
  ReadViewData();

  if (!IsPanning()) {
    UpdateDisplayMode();
    UpdateScreenAngle();
    UpdateScreenPosition();
    if (view.location.IsValid())
      SetLocationLazy(view.location);
    UpdateAutoZoom();
    visible_projection.UpdateScreenBounds();
  }

  MapWindow::OnPaintBuffer(canvas);

  /* every paint of the buffer, panning included */
  if (look != nullptr)
    canvas.Select(look->map.overlay_font);
  const MapLayoutRects rects = GetLayoutRects();
  const std::string text = GetStatusLineText();
  RenderMapScale(canvas, visible_projection, rects.bottom,
                 GetContourInterval());
  if (!text.empty() && visible_projection.IsValid()) {
    const Font *font = canvas.GetFont();
    const int height = font != nullptr ? int(font->GetHeight()) : 0;
    /* ends right above the scale legend */
    TextInBox(canvas, text.c_str(),
              {rects.bottom.left,
               rects.bottom.bottom - (height + int(Layout::text_padding))},
              {TextInBoxMode::OUTLINED}, rects.bottom, nullptr);
  }

  if (IsPanning() && (!pinching || pinch.pan_entered) && look != nullptr &&
      render_projection.IsValid()) {
    canvas.Select(look->map.overlay_font);
    PixelPoint anchor{rects.top_right.right, rects.top_right.top};
    if (compass_visible)
      anchor.y += int(rects.compass_size);
    const auto lines = GetPanInfoLines();
    DrawPanInfoLines(canvas, anchor, rects.rect, lines);
  }
}

unsigned
GlueMapWindow::GetContourInterval() noexcept
{
  const MapSettings &settings = blackboard->GetMapSettings();
  if (!visible_projection.IsValid() ||
      GetBaseMapChoice(blackboard->GetUIState().base_map) !=
      BaseMapChoice::TERRAIN_AND_TOPOGRAPHY ||
      !settings.terrain.enable || settings.terrain.contours == 0)
    return 0;
  return background.GetContourInterval();
}

std::vector<std::string>
GlueMapWindow::GetPanInfoLines() const
{
  std::vector<std::string> lines;
  if (!render_projection.IsValid())
    return lines;

  const GeoPoint centre = render_projection.GetGeoLocation();
  if (terrain != nullptr) {
    const auto height = terrain->GetTerrainHeight(centre);
    if (!height.IsSpecial() && height.GetValue() >= -29999) {
      char value[32];
      FormatUserAltitude(height.GetValue(), value);
      lines.push_back(std::string(TranslateText("Elevation")) + ": " + value);
    }
  }

  char buffer[64];
  if (FormatUserGeoPoint(centre, buffer, sizeof(buffer), '\n') != nullptr) {
    std::string_view rest{buffer};
    while (!rest.empty()) {
      const auto nl = rest.find('\n');
      lines.emplace_back(rest.substr(0, nl));
      if (nl == rest.npos)
        break;
      rest.remove_prefix(nl + 1);
    }
  }
  return lines;
}

void
GlueMapWindow::OnPaint(Canvas &canvas)
{
  MapWindow::OnPaint(canvas);
  DrawPaintOverlays(canvas);
}

void
GlueMapWindow::DrawPaintOverlays(Canvas &canvas) noexcept
{
  if (look == nullptr)
    return;

  if (IsPanning() && render_projection.IsValid())
    DrawPanCross(canvas, look->map, render_projection.GetScreenOrigin());

  const MapUIState &ui = blackboard->GetUIState();
  if (ui.page_count > 1) {
    const unsigned alpha =
      PageDotsAlpha(std::chrono::steady_clock::now() - ui.page_switched,
                    true);
    DrawPageDots(canvas, GetMapRect(), bottom_inset, ui.page_count,
                 ui.page_index, alpha);
  }

  if (drag_mode == DRAG_GESTURE && gestures != nullptr) {
    const auto trail = gestures->GetTrail();
    const std::string_view gesture = gestures->GetGesture();
    const bool bound = gesture.empty() || map_gesture_bound(gesture);
    DrawGestureTrail(canvas, look->gesture, trail, bound,
                     gesture.empty() ? nullptr : map_gesture_label(gesture),
                     GetMapRect());
  }
}

void
GlueMapWindow::SetLook(const Look &_look) noexcept
{
  look = &_look;
  final_glide_bar_renderer =
    std::make_unique<FinalGlideBarRenderer>(look->final_glide_bar, task_look);
  vario_bar_renderer = std::make_unique<VarioBarRenderer>(look->vario_bar);
}

PixelRect
GlueMapWindow::GetMapRect() const noexcept
{
  /* the projection spans the client area (set on every resize) */
  const PixelRect r = visible_projection.GetScreenRect();
  return {r.left + margins.left, r.top + margins.top,
          r.right - margins.right, r.bottom - margins.bottom};
}

MapLayoutRects
GlueMapWindow::GetLayoutRects() const noexcept
{
  return CalculateMapLayout(GetMapRect(), Layout::text_padding, right_inset,
                            bottom_inset);
}

void
GlueMapWindow::DrawFinalGlide(Canvas &canvas,
                              const MapLayoutRects &rects) const noexcept
{
  const MapSettings &settings = blackboard->GetMapSettings();
  const ComputerSettings &computer = blackboard->GetComputerSettings();
  if (final_glide_bar_renderer == nullptr ||
      !IsFinalGlideBarVisible(settings.final_glide_bar_display_mode,
                              blackboard->Calculated(), computer.task.glide))
    return;

  final_glide_bar_renderer->Draw(canvas, rects.bottom,
                                 blackboard->Calculated(), computer.task.glide,
                                 settings.final_glide_bar_mc0_enabled);
}

void
GlueMapWindow::DrawVario(Canvas &canvas,
                         const MapLayoutRects &rects) const noexcept
{
  if (vario_bar_renderer == nullptr ||
      !blackboard->GetMapSettings().vario_bar_enabled)
    return;

  vario_bar_renderer->Draw(canvas, rects.bottom, blackboard->Basic(),
                           blackboard->Calculated(),
                           blackboard->GetComputerSettings().polar.glide_polar_task);
}

void
GlueMapWindow::Render(Canvas &canvas, const PixelRect &rc)
{
  MapWindow::Render(canvas, rc);

  if (IsPanning() || !render_projection.IsValid() || !Stage("DrawGlueMisc"))
    return;

  const MapLayoutRects rects = GetLayoutRects();
  if (blackboard->GetMapSettings().show_thermal_profile)
    DrawThermalBand(canvas, rects);
  const MoreData &basic = blackboard->Basic();
  if (basic.stall_ratio_available)
    DrawStallRatio(canvas, rects.bottom, basic.stall_ratio);
  DrawFlightMode(canvas, rects);
  DrawFinalGlide(canvas, rects);
  DrawVario(canvas, rects);
  if (look != nullptr) {
    canvas.Select(look->map.overlay_font);
    /* above the scale legend and the status line */
    const Font &font = look->map.overlay_font;
    const unsigned line_height = font.GetHeight() + font.GetLineSpacing() +
      2 * Layout::text_padding;
    DrawGPSStatus(canvas, look->map, rects.bottom, line_height, basic);

    /* an empty data folder: say where the data comes from */
    if (terrain == nullptr &&
        (topography == nullptr || topography->empty()) &&
        (waypoints == nullptr || waypoints->IsEmpty()) &&
        (airspaces == nullptr || airspaces->IsEmpty()))
      DrawNoMapDataHint(canvas, look->map, rc);
  }
}

void
GlueMapWindow::DrawFlightMode(Canvas &canvas,
                              const MapLayoutRects &rects) const noexcept
{
  if (look == nullptr)
    return;

  bool abort = false;
  if (task != nullptr) {
    const ProtectedTaskManager::Lease lease(*task);
    abort = lease->GetMode() == TaskType::Abort;
  }

  const MoreData &basic = blackboard->Basic();
  const MapUIState &ui = blackboard->GetUIState();
  const int flarm = ui.flarm_status && basic.flarm.status.available.IsValid()
    ? int(basic.flarm.status.alarm_level) : -1;
  ::DrawFlightMode(canvas, look->map, rects.bottom, abort, ui.display_mode,
                   flarm);
}

std::string
GlueMapWindow::GetStatusLineText() const noexcept
{
  const MoreData &basic = blackboard->Basic();
  MapStatusLine line;
  line.auto_zoom = view.auto_zoom_enabled;
  line.pan = IsPanning();
  line.replay = basic.gps.replay;
  line.replay_time_scale = blackboard->GetUIState().replay_time_scale;
  line.simulator = basic.gps.simulator;
  line.ballast_dumping = blackboard->GetComputerSettings().polar.ballast_timer_active;
  line.ballast_litres =
    blackboard->GetComputerSettings().polar.glide_polar_task.GetBallastLitres();
  line.panel_text = blackboard->GetUIState().panel_text;
  line.web_map_zoom = visible_projection.GetWebMapZoom();
  line.attribution = base_map != nullptr &&
    blackboard->GetUIState().base_map == BaseMapChoice::TILES;
  return FormatMapStatusLine(line);
}

void
GlueMapWindow::DrawNOAAStations(Canvas &canvas)
{
  if (noaa_store == nullptr || look == nullptr)
    return;

  noaa_store->VisitStationLocations([&](const GeoPoint &location) {
    if (auto p = render_projection.GeoToScreenIfVisible(location))
      look->map.weather_station_icon.Draw(canvas, *p);
  });
}

void
GlueMapWindow::DrawDistanceRings(Canvas &canvas)
{
  if (look == nullptr || !blackboard->GetMapSettings().show_distance_rings ||
      !frame.location.IsValid() || !render_projection.IsValid())
    return;

  ::DrawDistanceRings(canvas, render_projection,
                      render_projection.GeoToScreen(frame.location),
                      look->map);
}

void
GlueMapWindow::DrawTrackBearing(Canvas &canvas, PixelPoint aircraft)
{
  if (look == nullptr || !frame.location.IsValid())
    return;

  const bool circling = blackboard->GetUIState().IsCircling();
  DrawTrackBearingAndTrend(look->map, canvas, render_projection, aircraft,
                           blackboard->Basic(), blackboard->Calculated(),
                           blackboard->GetMapSettings().display_ground_track,
                           circling, false);
}

void
GlueMapWindow::DrawWaves(Canvas &canvas)
{
  if (look != nullptr)
    ::DrawWaves(canvas, look->map, render_projection, blackboard->Calculated());
}

void
GlueMapWindow::DrawThermalEstimate(Canvas &canvas)
{
  if (look == nullptr)
    return;

  const DerivedInfo &calculated = blackboard->Calculated();
  const ThermalLocatorInfo &locator = calculated.thermal_locator;

  if (blackboard->GetUIState().IsCircling() && !IsPanning()) {
    /* circling: only the centre of the thermal we are in */
    if (locator.estimate_valid)
      if (auto p = render_projection.GeoToScreenIfVisible(
            locator.estimate_location))
        look->map.thermal_source_icon.Draw(canvas, *p);
    return;
  }

  if (render_projection.GetMapScale() > 4000)
    return;

  const MoreData &basic = blackboard->Basic();
  const bool wind = calculated.wind_available && calculated.wind.norm > 0;
  const unsigned n = std::min(locator.source_count,
                              unsigned(locator.sources.size()));
  for (unsigned i = 0; i < n; ++i) {
    const ThermalSource &source = locator.sources[i];
    if (!source.location.IsValid() || source.ground_height > basic.nav_altitude)
      continue;
    GeoPoint location = source.location;
    if (wind && source.lift_rate > 0) {
      /* where the rising air is at our height: carried downwind */
      const double t = (basic.nav_altitude - source.ground_height) /
        source.lift_rate;
      location = FindLatitudeLongitude(location,
                                       calculated.wind.bearing.Reciprocal(),
                                       calculated.wind.norm * t);
    }
    if (auto p = render_projection.GeoToScreenIfVisible(location))
      look->map.thermal_source_icon.Draw(canvas, *p);
  }
}

void
GlueMapWindow::RenderGlide(Canvas &canvas)
{
  const MoreData &basic = blackboard->Basic();
  const DerivedInfo &calculated = blackboard->Calculated();
  if (look == nullptr || !calculated.terrain_valid ||
      !calculated.flight.flying ||
      !calculated.terrain_warning_location.IsValid() ||
      !basic.location_available)
    return;

  if (calculated.terrain_warning_location.Distance(basic.location) < 500)
    return;
  if (auto p = render_projection.GeoToScreenIfVisible(
        calculated.terrain_warning_location))
    look->map.terrain_warning_icon.Draw(canvas, *p);
}

void
GlueMapWindow::RenderMisc1(Canvas &canvas)
{
  const MoreData &basic = blackboard->Basic();
  const DerivedInfo &calculated = blackboard->Calculated();
  if (look == nullptr || blackboard->GetUIState().IsCircling() ||
      !basic.location_available || !basic.track_available ||
      !calculated.task_stats.task_valid ||
      !calculated.task_stats.current_leg.location_remaining.IsValid())
    return;

  const ComputerSettings &computer = blackboard->GetComputerSettings();
  const GlideResult &solution =
    calculated.task_stats.current_leg.solution_remaining;
  const GeoPoint &target = calculated.task_stats.current_leg.location_remaining;
  if (!IsPanning() && computer.task.turnback_marker && solution.IsOk()) {
    const bool drift = computer.task.glide.predict_wind_drift;
    const double h = drift ? solution.altitude_difference
                           : solution.pure_glide_altitude_difference;
    const double g = drift ? solution.height_glide : solution.pure_glide_height;
    if (const auto x = TurnBackDistance(basic.track,
                                        basic.location.Bearing(target),
                                        basic.location.Distance(target), h, g))
      if (auto p = render_projection.GeoToScreenIfVisible(
            FindLatitudeLongitude(basic.location, basic.track, *x)))
        DrawTurnBackMarker(canvas, look->map, *p,
                           basic.track - render_projection.GetScreenAngle());
  }

  if (!blackboard->GetMapSettings().detour_cost_markers_enabled)
    return;
  canvas.Select(look->map.overlay_font);
  canvas.SetTextColor(COLOR_BLACK);
  canvas.SetBackgroundTransparent();
  for (const DetourCost &c :
         DetourCosts(basic.location, basic.track,
                     calculated.task_stats.current_leg.location_remaining,
                     render_projection.GetScreenDistanceMeters())) {
    const auto p = render_projection.GeoToScreenIfVisible(c.location);
    if (!p)
      continue;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", c.percent);
    const PixelSize size = canvas.CalcTextSize(text);
    canvas.DrawText({p->x - int(size.width) / 2, p->y - int(size.height) / 2},
                    text);
  }
}

void
GlueMapWindow::RenderMisc2(Canvas &canvas, const PixelRect &rc,
                           PixelPoint aircraft)
{
  MapWindow::RenderMisc2(canvas, rc, aircraft);
  if (look == nullptr)
    return;

  const MoreData &basic = blackboard->Basic();
  const DerivedInfo &calculated = blackboard->Calculated();
  const MapSettings &settings = blackboard->GetMapSettings();

  if (frame.location.IsValid() && !IsPanning())
    DrawWind(canvas, look->map.wind, render_projection.GetScreenAngle(),
             aircraft, calculated, basic, settings.wind_arrow_style);

  if (compass_visible)
    DrawCompass(canvas, look->map, rc, right_inset,
                render_projection.GetScreenAngle());

  if (calculated.teammate_available &&
      calculated.teammate_location.IsValid())
    if (auto p = render_projection.GeoToScreenIfVisible(
          calculated.teammate_location))
      look->traffic.teammate_icon.Draw(canvas, *p);

  if (settings.show_flarm_on_map)
    DrawMapTraffic(canvas, render_projection, look->traffic, aircraft,
                   frame.location, basic.flarm.traffic,
                   blackboard->GetFadingTraffic(),
                   settings.skylines_traffic_map_mode);
}

void
GlueMapWindow::DrawThermalBand(Canvas &canvas,
                               const MapLayoutRects &rects) const noexcept
{
  if (look == nullptr)
    return;

  const DerivedInfo &calculated = blackboard->Calculated();
  const GlideResult &solution = calculated.task_stats.total.solution_remaining;
  /* on final glide with height to spare the band says nothing */
  if (blackboard->GetUIState().display_mode == 3 && solution.IsOk() &&
      solution.altitude_difference > 50)
    return;

  const PixelRect &rc = rects.rect;
  const PixelRect box{rc.left, rc.top,
                      rc.left + int((25 * Layout::scale_1024) >> 10),
                      rc.top + (rc.bottom - rc.top) / 5};
  const ComputerSettings &settings = blackboard->GetComputerSettings();
  const ThermalBandRenderer renderer(look->thermal_band, look->chart);

  if (task != nullptr) {
    const ProtectedTaskManager::Lease lease(*task);
    renderer.DrawBandChart(blackboard->Basic(), calculated, settings, canvas,
                           box, settings.task, true,
                           &lease->GetOrderedTask().GetOrderedTaskSettings());
  } else
    renderer.DrawBandChart(blackboard->Basic(), calculated, settings, canvas,
                           box, settings.task, true, nullptr);
}
