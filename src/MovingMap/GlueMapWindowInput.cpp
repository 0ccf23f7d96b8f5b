#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapScreenTexts.hpp"
#include "Gauges/FinalGlideBarRenderer.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "Forms/Scroll/SwipeRecognizer.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using std::chrono::milliseconds;

static int
Scaled(int n) noexcept
{
  return int((unsigned(n) * Layout::scale_1024) / 1024);
}

static unsigned
ManhattanDistance(PixelPoint a, PixelPoint b) noexcept
{
  return unsigned(std::abs(a.x - b.x) + std::abs(a.y - b.y));
}

double
SimulatorDragSpeed(double length, unsigned layout_scale,
                   double min_sink_speed) noexcept
{
  const double speed = length / (3. * std::max(layout_scale, 1u));
  return std::clamp(speed, 1.1 * min_sink_speed,
                    std::max(100., 1.1 * min_sink_speed));
}

unsigned
NextMapOrientation(unsigned orientation) noexcept
{
  switch (orientation) {
  case 0: return 1;  // track up -> north up
  case 1: return 2;  // north up -> target up
  case 2: return 3;  // target up -> heading up
  case 3: return 4;  // heading up -> wind up
  case 4: return 0;  // wind up -> track up
  default: return 1;
  }
}

const char *
MapOrientationName(unsigned orientation) noexcept
{
  static constexpr const char *names[] = {
    N_("Track up"), N_("North up"), N_("Target up"), N_("Heading up"),
    N_("Wind up"),
  };
  return orientation < 5 ? names[orientation] : names[1];
}

static GlueMapWindow *registered_map = nullptr;

Hook<GlueMapWindow *(bool)> map_activate_for_pan{
  [](bool for_pan) -> GlueMapWindow * {
    GlueMapWindow *map = registered_map;
    return map != nullptr && for_pan && map->IsPanning() ? nullptr : map;
  }};

void
RegisterMapWindow(GlueMapWindow *map) noexcept
{
  registered_map = map;
}

GlueMapWindow *
GetMapWindow() noexcept
{
  return registered_map;
}

bool
IsMapPanning() noexcept
{
  return registered_map != nullptr && registered_map->IsPanning();
}

bool
PanMapTo(const GeoPoint &location) noexcept
{
  GlueMapWindow *map = map_activate_for_pan(true);
  if (map == nullptr)
    return false;
  map->SetPan(location);
  map_input_set_default_mode();
  return true;
}

void
GlueMapWindow::SetPan(const GeoPoint &location) noexcept
{
  follow_mode = FollowMode::PAN;
  SetLocation(location);
  FullRedraw();
}

void
GlueMapWindow::EnterPanDuringDrag() noexcept
{
  if (pinch.pan_entered)
    return;
  pinch.pan_entered = true;
  if (!pinch.was_in_pan) {
    const GeoPoint centre =
      visible_projection.ScreenToGeo(visible_projection.GetScreenOrigin());
    /* this window even when it is not the registered one */
    if (GetMapWindow() != this || !PanMapTo(centre))
      SetPan(centre);
  }
}

void
GlueMapWindow::ReanchorDrag(PixelPoint p) noexcept
{
  drag_projection = visible_projection;
  drag_start = p;
  drag_start_geo = visible_projection.ScreenToGeo(p);
}

void
GlueMapWindow::DragTo(PixelPoint p) noexcept
{
  if (!drag_projection.IsValid() || !drag_start_geo.IsValid())
    return;
  const GeoPoint here = drag_projection.ScreenToGeo(p);
  const GeoPoint centre =
    (drag_start_geo + drag_projection.GetGeoLocation() - here).Normalize();
  SetLocation(centre);
  UpdateProjectionAndRedraw();
}

bool
GlueMapWindow::ToggleOrientation(PixelPoint p) noexcept
{
  if (!compass_visible)
    return false;

  const PixelRect rc = visible_projection.GetScreenRect();
  const int width = rc.right - rc.left;
  const int right = rc.right - std::min(right_inset, width);
  const PixelPoint centre{right - Scaled(19), rc.top + Scaled(19)};
  if (std::abs(p.x - centre.x) > Scaled(19) ||
      std::abs(p.y - centre.y) > Scaled(19))
    return false;

  if (IsPanning()) {
    /* only back to north up; the setting stays */
    visible_projection.SetScreenAngle(Angle::Zero());
    UpdateProjectionAndRedraw();
    return true;
  }

  MapSettings &settings = blackboard->SetMapSettings();
  const bool circling = view.circling;
  std::uint8_t &orientation = circling ? settings.circling_orientation
                                       : settings.cruise_orientation;
  orientation = std::uint8_t(NextMapOrientation(orientation));
  if (circling)
    view.circling_orientation = orientation;
  else
    view.cruise_orientation = orientation;

  char message[128];
  std::snprintf(message, sizeof(message), "%s: %s",
                circling ? TranslateText("Circling orientation")
                 : TranslateText("Cruise orientation"),
                TranslateText(MapOrientationName(orientation)));
  AddStatusMessage(message);

  map_set_orientation(circling, orientation);
  UpdateProjectionAndRedraw();
  return true;
}

bool
GlueMapWindow::IsFinalGlideBarHit(PixelPoint p) const noexcept
{
  if (IsPanning() ||
      !IsFinalGlideBarVisible(blackboard->GetMapSettings()
                              .final_glide_bar_display_mode,
                              blackboard->Calculated(),
                              blackboard->GetComputerSettings().task.glide))
    return false;

  const MapLayoutRects rects = GetLayoutRects();
  const int hit = std::max(2 * Scaled(18), int(Layout::control_height / 2));
  if (p.x < rects.bottom.right - hit || p.x >= visible_projection.GetScreenRect().right)
    return false;

  const int q = int(unsigned(rects.bottom.bottom - rects.bottom.top) / 4);
  return rects.bottom.top + q <= p.y && p.y < rects.bottom.bottom - q;
}

void
GlueMapWindow::KineticStep() noexcept
{
  if (kinetic_x.IsSteady() && kinetic_y.IsSteady()) {
    kinetic_timer.Cancel();
    return;
  }

  DragTo({kinetic_x.GetPosition(), kinetic_y.GetPosition()});
}

bool
GlueMapWindow::OnMouseDown(PixelPoint p)
{
  map_item_timer.Cancel();
  const bool was_flinging = kinetic_timer.IsActive();
  kinetic_timer.Cancel();
  StopZoomAnimation();

  if (ignore_single_click || drag_mode != DRAG_NONE)
    return true;

  const bool valid = visible_projection.IsValid();

  mouse_down_clock = KineticScroll::Now();
  mouse_down_set = true;
  const bool had_focus = HasFocus();
  SetFocus();
  drag_start = p;

  if (valid) {
    drag_start_geo = visible_projection.ScreenToGeo(p);
    arm_mapitem = had_focus && !was_flinging;

    if (IsPanning()) {
      drag_mode = DRAG_PAN;
      drag_projection = visible_projection;
      kinetic_x.Reset(p.x);
      kinetic_y.Reset(p.y);
    } else if (blackboard->Basic().gps.simulator &&
               ManhattanDistance(p, visible_projection.GetScreenOrigin()) <
               unsigned(Scaled(30))) {
      drag_mode = DRAG_SIMULATOR;
    }

    if (drag_mode != DRAG_NONE) {
      SetCapture();
      return true;
    }
  }

  gestures = make_swipe_recognizer();
  if (gestures != nullptr)
    gestures->Start(p, unsigned(Scaled(20)));
  drag_mode = DRAG_GESTURE;
  SetCapture();
  return true;
}

bool
GlueMapWindow::OnMouseMove(PixelPoint p, unsigned keys)
{
  if (drag_mode != DRAG_NONE && arm_mapitem) {
    const unsigned limit = unsigned(Scaled(is_touch_screen() ? 50 : 10));
    if (ManhattanDistance(p, drag_start) > limit ||
        (mouse_down_set &&
         KineticScroll::Now() - mouse_down_clock > milliseconds(200)))
      arm_mapitem = false;
  }

  switch (drag_mode) {
  case DRAG_MULTI:
    if (pinch.reanchor_drag) {
      ReanchorDrag(p);
      pinch.reanchor_drag = false;
      return true;
    }
    if (!pinch.pan_entered &&
        ManhattanDistance(p, drag_start) > unsigned(Scaled(20))) {
      EnterPanDuringDrag();
      ReanchorDrag(p);
      return true;
    }
    DragTo(p);
    kinetic_x.MouseMove(p.x);
    kinetic_y.MouseMove(p.y);
    return true;

  case DRAG_PAN:
    DragTo(p);
    kinetic_x.MouseMove(p.x);
    kinetic_y.MouseMove(p.y);
    return true;

  case DRAG_GESTURE:
    if (gestures != nullptr)
      gestures->Add(p);
    Invalidate();
    RestartQuantisationTimer();
    return true;

  case DRAG_PINCH:
  case DRAG_SIMULATOR:
    return true;

  default:
    return MapWindow::OnMouseMove(p, keys);
  }
}

void
GlueMapWindow::EndDrag() noexcept
{
  SaveDisplayModeScales();
  pinch.reanchor_drag = false;
  if (pinch.was_in_pan || pinch.pan_entered)
    follow_mode = FollowMode::PAN;
  else {
    follow_mode = FollowMode::SCREEN;
    UpdateProjectionAndRedraw();
  }
  pinching = false;
}

bool
GlueMapWindow::OnMouseUp(PixelPoint p)
{
  if (drag_mode != DRAG_NONE)
    ReleaseCapture();

  if (ignore_single_click) {
    ignore_single_click = false;
    if (drag_mode != DRAG_MULTI && drag_mode != DRAG_PINCH) {
      drag_mode = DRAG_NONE;
      gestures.reset();
      return true;
    }
  }

  const auto duration = mouse_down_set
    ? KineticScroll::Now() - mouse_down_clock : UI::Duration{};
  mouse_down_set = false;
  const unsigned mode = drag_mode;
  drag_mode = DRAG_NONE;

  switch (mode) {
  case DRAG_NONE:
    return false;

  case DRAG_PAN:
    kinetic_x.MouseUp(p.x);
    kinetic_y.MouseUp(p.y);
    kinetic_timer.Schedule(milliseconds(30));
    break;

  case DRAG_GESTURE: {
    std::string gesture;
    if (gestures != nullptr)
      gesture = std::string(gestures->Finish());
    gestures.reset();
    Invalidate();
    if (!gesture.empty() && map_process_gesture(gesture))
      return true;

    if (!map_input_default_mode()) {
      if (!IsPanning()) {
        map_input_set_default_mode();
        return true;
      }
    } else if (!IsPanning() && IsFinalGlideBarHit(p)) {
      map_show_basic_setup();
      return true;
    }
    break;
  }

  case DRAG_SIMULATOR: {
    const double length = std::hypot(p.x - drag_start.x, p.y - drag_start.y);
    DeviceBlackboard *device = get_simulator_blackboard();
    if (device != nullptr && duration > milliseconds(50) &&
        length > Scaled(36) && visible_projection.IsValid()) {
      const MoreData &basic = blackboard->Basic();
      const Angle bearing =
        drag_start_geo.Bearing(visible_projection.ScreenToGeo(p));
      const double min_sink = view.min_sink_speed;
      if ((bearing - basic.track).AsDelta().AbsoluteDegrees() < 30 ||
          basic.ground_speed < 1.1 * min_sink)
        device->SetSimulatorSpeed(SimulatorDragSpeed(length, Layout::scale,
                                                     min_sink));
      device->SetSimulatorTrack(bearing);
      return true;
    }
    break;
  }

  case DRAG_MULTI:
  case DRAG_PINCH:
    EndDrag();
    return true;
  }

  if (arm_mapitem) {
    arm_mapitem = false;
    if (!ToggleOrientation(p))
      map_item_timer.Schedule(milliseconds(200));
    return true;
  }

  return false;
}

bool
GlueMapWindow::OnMouseDouble(PixelPoint p)
{
  map_item_timer.Cancel();
  mouse_down_clock = KineticScroll::Now();
  mouse_down_set = true;
  ignore_single_click = true;
  /* not on the compass: the main window shows the menu */
  return ToggleOrientation(p);
}

bool
GlueMapWindow::OnMouseWheel(PixelPoint, int delta)
{
  map_item_timer.Cancel();
  kinetic_timer.Cancel();
  StopZoomAnimation();
  if (drag_mode == DRAG_NONE && delta != 0)
    map_zoom_event(delta > 0 ? 1 : -1);
  return true;
}

bool
GlueMapWindow::OnMultiTouchDown()
{
  if (!visible_projection.IsValid())
    return false;

  if (drag_mode != DRAG_PINCH) {
    gestures.reset();
    pinch = {};
    pinch.was_in_pan = IsPanning();
    drag_mode = DRAG_MULTI;
    drag_projection = visible_projection;
    arm_mapitem = false;
  }
  return true;
}

void
GlueMapWindow::StartPinch(PixelPoint a, PixelPoint b) noexcept
{
  pinch.start_distance = std::hypot(b.x - a.x, b.y - a.y);
  pinch.start_scale = visible_projection.GetMapScale();
  pinch.centre_pixel = {(a.x + b.x) / 2, (a.y + b.y) / 2};
  pinch.centre = visible_projection.ScreenToGeo(pinch.centre_pixel);
  pinch.a = a;
  pinch.b = b;
  pinch.start_angle = std::atan2(b.y - a.y, b.x - a.x);
  pinch.start_rotation = visible_projection.GetScreenAngle();
}

bool
GlueMapWindow::OnMultiTouchMove(PixelPoint a, PixelPoint b)
{
  if (!visible_projection.IsValid())
    return false;

  const double d = std::hypot(b.x - a.x, b.y - a.y);
  if (d < 1)
    return true;

  if (drag_mode != DRAG_PINCH) {
    if (drag_mode == DRAG_MULTI)
      gestures.reset();
    else {
      pinch = {};
      pinch.was_in_pan = IsPanning();
    }
    drag_mode = DRAG_PINCH;
    pinching = true;
    drag_projection = visible_projection;
    arm_mapitem = false;
    StartPinch(a, b);
    SetCapture();
    return true;
  }

  if (pinch.start_distance < 1 || !pinch.centre.IsValid() ||
      (a == pinch.a && b == pinch.b))
    return true;
  pinch.a = a;
  pinch.b = b;

  const PixelPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  if (!pinch.pan_entered &&
      ManhattanDistance(mid, pinch.centre_pixel) > unsigned(Scaled(20))) {
    EnterPanDuringDrag();
    StartPinch(a, b);
    return true;
  }

  /* zoom once the distance left 0.9 ... 1.1 of the start */
  const double ratio = d / pinch.start_distance;
  if (!pinch.scaling && (ratio < 0.9 || ratio > 1.1)) {
    pinch.scaling = true;
    pinch.start_distance = d;
    pinch.start_scale = visible_projection.GetMapScale();
  }
  if (pinch.scaling) {
    visible_projection.SetMapScale(
      LimitMapScale(pinch.start_scale * pinch.start_distance / d));
    if (!IsPanning())
      DisableAutoZoom();
    UpdateWeatherViews();
  }

  /* rotate once the fingers turned by more than 8 degrees */
  const double u = std::atan2(b.y - a.y, b.x - a.x);
  if (!pinch.rotating &&
      std::fabs(Angle::Radians(u - pinch.start_angle).AsDelta().Radians()) >
      0.13962634015954636) {
    pinch.rotating = true;
    pinch.start_angle = u;
    pinch.start_rotation = visible_projection.GetScreenAngle();
  }
  if (pinch.rotating) {
    const Angle rotation =
      (pinch.start_rotation - Angle::Radians(u - pinch.start_angle))
      .AsBearing();
    if (!pinch.pan_entered) {
      visible_projection.SetScreenAngle(rotation);
      EnterPanDuringDrag();
      StartPinch(a, b);
      pinch.rotating = true;
    }
    visible_projection.SetScreenAngle(rotation);
    UpdateWeatherViews();
  }

  /* the pinch centre stays under the fingers */
  const GeoPoint under = visible_projection.ScreenToGeo(mid);
  SetLocation((pinch.centre + visible_projection.GetGeoLocation() - under)
              .Normalize());
  UpdateProjectionAndRedraw();
  return true;
}

bool
GlueMapWindow::OnMultiTouchUp()
{
  if (drag_mode == DRAG_PINCH) {
    SaveDisplayModeScales();
    pinch.reanchor_drag = true;
    drag_mode = DRAG_MULTI;
    pinching = false;
  }
  return true;
}

bool
GlueMapWindow::OnKeyDown(unsigned key_code)
{
  map_item_timer.Cancel();
  kinetic_timer.Cancel();
  StopZoomAnimation();
  return map_process_key(key_code);
}

void
GlueMapWindow::OnCancelMode() noexcept
{
  MapWindow::OnCancelMode();

  if (drag_mode == DRAG_MULTI || drag_mode == DRAG_PINCH)
    EndDrag();
  gestures.reset();
  if (drag_mode != DRAG_NONE)
    ReleaseCapture();
  drag_mode = DRAG_NONE;
  arm_mapitem = false;

  kinetic_timer.Cancel();
  StopZoomAnimation();
  map_item_timer.Cancel();
}
