#include "TrafficWidget.hpp"
#include "TrafficDetailsDialog.hpp"
#include "Device/FLARM/FlarmColors.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Gauges/Instruments/FlarmTrafficWindow.hpp"
#include "Gauges/Instruments/GaugeGeometry.hpp"
#include "Gauges/Instruments/GaugeHooks.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/Gesture.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "MovingMap/MapScreenTexts.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Toolkit/Look/GestureLook.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/FlarmTrafficLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

static constexpr std::array<unsigned, 6> zoom_ranges{
  100, 500, 1000, 2000, 5000, 10000};

unsigned
GetTrafficRadarRange(unsigned index) noexcept
{
  return index < zoom_ranges.size() ? zoom_ranges[index] : 2000;
}

unsigned
GetTrafficAutoZoomIndex(const TrafficList &traffic, bool warning) noexcept
{
  double farthest = 0;
  for (const auto &t : traffic)
    if (!warning || t.alarm_level > 0)
      farthest = std::max(farthest, double(t.distance));

  /* 10000 m is never chosen automatically */
  for (unsigned i = 0; i < 4; ++i)
    if (zoom_ranges[i] >= farthest)
      return i;
  return 4;
}

TrafficButtonStates
GetTrafficButtonStates(bool warning, unsigned zoom_index,
                       unsigned target_count) noexcept
{
  return {
    !warning && zoom_index > 0,
    !warning && zoom_index < 5,
    !warning && target_count >= 2,
    !warning && target_count >= 2,
    !warning && target_count > 0,
  };
}

const char *
GetTrafficGestureAction(std::string_view gesture) noexcept
{
  if (gesture == "U")
    return "zoom in";
  if (gesture == "D")
    return "zoom out";
  if (gesture == "DR")
    return "details";
  if (gesture == "UD")
    return "auto zoom on";
  if (gesture == "RL")
    return "label toggle";
  return nullptr;
}

std::array<PixelPoint, 7>
GetTaskDirectionArrow(PixelPoint centre, Angle angle, unsigned size) noexcept
{
  /* pointing up, in tenths of the size, from the centre */
  static constexpr std::array<std::array<int, 2>, 7> shape{{
    {0, -5}, {3, -2}, {1, -2}, {1, 5}, {-1, 5}, {-1, -2}, {-3, -2},
  }};
  const double c = angle.cos(), s = angle.sin();
  std::array<PixelPoint, 7> points;
  for (unsigned i = 0; i < shape.size(); ++i) {
    const double x = shape[i][0] * double(size) / 10;
    const double y = shape[i][1] * double(size) / 10;
    points[i] = {centre.x + int(std::lround(x * c - y * s)),
                 centre.y + int(std::lround(x * s + y * c))};
  }
  return points;
}

namespace {

class FlarmTrafficControl final : public FlarmTrafficWindow {
  unsigned zoom = 3;
  /* the zoom index before auto zoom took over */
  unsigned saved_zoom = 3;
  bool auto_zoom_engaged = false;

  const GestureLook &gesture_look;
  GestureManager gestures;
  bool dragging = false;

  /* radians; negative: none */
  double task_direction = -1 * 3.14159265358979323846 / 180;

public:
  bool auto_zoom = false;

  FlarmTrafficControl(const FlarmTrafficLook &look,
                      const GestureLook &_gesture_look) noexcept
    :FlarmTrafficWindow(look, unsigned(GaugeScale(10)),
                        unsigned(GaugeScale(10)) + Layout::min_control_height,
                        false),
     gesture_look(_gesture_look) {
    const auto &settings = GetUISettings().traffic;
    auto_zoom = settings.auto_zoom;
    north_up = settings.north_up;
    SetZoom(settings.radar_zoom);
    int side = 1;
    if (Profile::GetInteger("FlarmRadarSideData", side))
      side_info = side != 0 ? 1 : 0;
  }

  unsigned GetZoom() const noexcept { return zoom; }

  bool HasWarning() const noexcept { return warning >= 0; }

  void SetZoom(unsigned index) noexcept {
    zoom = std::min(index, 5u);
    zoom_distance = GetTrafficRadarRange(index);
    Invalidate();
  }

  /** What the arrow shows: the direction to the task's target. */
  void SetTaskDirection(const DerivedInfo &calculated) noexcept {
    const auto &leg = calculated.task_stats.current_leg;
    const double direction = calculated.task_stats.task_valid &&
      leg.vector_remaining.IsValid()
      ? leg.vector_remaining.bearing.AsBearing().Radians() : -1.;
    if (direction != task_direction) {
      task_direction = direction;
      Invalidate();
    }
  }

  double GetTaskDirection() const noexcept { return task_direction; }

  void Update(const MoreData &basic) {
    FlarmTrafficWindow::Update(basic.track.Radians(), basic.flarm.traffic);
    if (auto_zoom || HasWarning()) {
      if (!auto_zoom_engaged) {
        saved_zoom = zoom;
        auto_zoom_engaged = true;
      }
      SetZoom(GetTrafficAutoZoomIndex(data, HasWarning()));
    } else if (auto_zoom_engaged) {
      auto_zoom_engaged = false;
      SetZoom(saved_zoom);
    }
  }

  void ZoomBy(int step) {
    if (HasWarning())
      return;
    const int index = std::clamp(int(zoom) + step, 0, 5);
    SetZoom(unsigned(index));
    auto &settings = GetUISettings().traffic;
    settings.radar_zoom = zoom;
    Profile::SetUnsigned("FlarmRadarZoom", zoom);
    auto_zoom_engaged = false;
    auto_zoom = false;
    settings.auto_zoom = false;
    Profile::SetBool("FlarmRadarAutoZoom", false);
  }

  void ToggleAutoZoom() {
    SetAutoZoom(!auto_zoom);
  }

  void SetAutoZoom(bool on) {
    auto_zoom = on;
    GetUISettings().traffic.auto_zoom = auto_zoom;
    Profile::SetBool("FlarmRadarAutoZoom", auto_zoom);
  }

  void ToggleNorthUp() {
    north_up = !north_up;
    GetUISettings().traffic.north_up = north_up;
    Profile::SetBool("FlarmRadarNorthUp", north_up);
    Invalidate();
  }

  void ToggleSideData() {
    side_info = side_info != 0 ? 0 : 1;
    Profile::SetInteger("FlarmRadarSideData", int(side_info));
    Invalidate();
  }

  void Step(bool forward) {
    if (HasWarning())
      return;
    if (forward)
      SelectFollowingTarget();
    else
      SelectPrecedingTarget();
    Invalidate();
  }

  void OpenDetails() {
    if (HasWarning() || selection < 0 || unsigned(selection) >= data.count)
      return;
    ShowTrafficDetailsDialog(data.list[selection].id);
  }

  /** Runs a page action; set by the page. */
  std::function<bool(std::string_view)> command;

protected:
  bool OnMouseDown(PixelPoint p) override {
    if (!dragging) {
      dragging = true;
      SetCapture();
      gestures.Start(p, GaugeScale(20));
    }
    return true;
  }

  bool OnMouseMove(PixelPoint p, unsigned) override {
    if (dragging && gestures.Update(p))
      Invalidate();
    return true;
  }

  bool OnMouseUp(PixelPoint p) override {
    bool ran = false;
    if (dragging) {
      dragging = false;
      ReleaseCapture();
      const char *g = gestures.Finish();
      if (g != nullptr) {
        const std::string gesture = g;
        ran = RunGesture(gesture);
      }
      Invalidate();
    }
    if (!ran && !HasWarning() &&
        SelectTargetNearPoint(p, unsigned(GaugeScale(15))))
      Invalidate();
    return true;
  }

  bool OnMouseDouble(PixelPoint) override {
    StopGesture();
    InputEvents::ShowMenu();
    return true;
  }

  void OnCancelMode() noexcept override {
    StopGesture();
    FlarmTrafficWindow::OnCancelMode();
  }

  bool OnKeyDown(unsigned key_code) override {
    return InputEvents::ProcessKey(key_code) ||
      FlarmTrafficWindow::OnKeyDown(key_code);
  }

  void OnPaint(Canvas &canvas) override {
    canvas.Clear(look.background_color);
    PaintTaskDirection(canvas);
    DrawRadar(canvas);
    PaintSidePanel(canvas);
    PaintGesture(canvas);
  }

private:
  void StopGesture() noexcept {
    if (!dragging)
      return;
    dragging = false;
    ReleaseCapture();
    gestures.Finish();
    Invalidate();
  }

  /** @return whether the gesture did something */
  bool RunGesture(const std::string &gesture) {
    if (const char *action = GetTrafficGestureAction(gesture)) {
      if (std::string_view{action} == "auto zoom on") {
        SetAutoZoom(true);
        return true;
      }
      return command && command(action);
    }
    return InputEvents::ProcessGesture(gesture);
  }

  void PaintTaskDirection(Canvas &canvas) {
    if (task_direction < 0)
      return;
    const Angle angle = Angle::Radians(task_direction) -
      (north_up ? Angle::Zero() : Angle::Radians(heading));
    const auto arrow = GetTaskDirectionArrow(circle.centre, angle,
                                             circle.radius);
    canvas.Select(look.radar_pen);
    canvas.Select(Brush(look.radar_color));
    canvas.DrawPolygon(arrow.data(), arrow.size());
  }

  void PaintGesture(Canvas &canvas) {
    const auto &trail = gestures.GetTrail();
    if (!dragging || trail.size() < 2)
      return;
    const std::vector<PixelPoint> points(trail.begin(), trail.end());
    const char *g = gestures.GetGesture();
    const bool valid = g != nullptr &&
      (GetTrafficGestureAction(g) != nullptr || InputEvents::IsGesture(g));
    DrawGestureTrail(canvas, gesture_look, points, valid, nullptr,
                     GetClientRect());
  }

private:
  void PaintSidePanel(Canvas &canvas);
  void DrawValue(Canvas &canvas, PixelPoint p, const char *value,
                 const char *unit, bool right);
};

void
FlarmTrafficControl::PaintSidePanel(Canvas &canvas)
{
  const int index = HasWarning() ? warning : selection;
  if (index < 0 || unsigned(index) >= data.count)
    return;
  const FlarmTraffic &t = data.list[index];

  canvas.SetBackgroundTransparent();
  switch (t.alarm_level) {
  case 1: case 4: canvas.SetTextColor(look.warning_color); break;
  case 2: case 3: canvas.SetTextColor(look.alarm_color); break;
  default: canvas.SetTextColor(look.default_color); break;
  }

  const PixelRect rc = GetClientRect();
  const int m = GaugeScale(4);

  canvas.Select(look.call_sign_font);
  const std::string name = t.name.empty() ? std::string(t.id.Format().c_str())
                                           : std::string(t.name.c_str());
  int x = rc.left + m;
  const int top = rc.top + m + int(Layout::min_control_height);
  if (const unsigned colour = unsigned(LookupFlarmColor(t.id));
      !HasWarning() && colour >= 1 && colour <= look.team_brushes.size()) {
    const int h = int(look.call_sign_font.GetHeight());
    canvas.SelectNullPen();
    canvas.Select(look.team_brushes[colour - 1]);
    canvas.DrawCircle({x + h / 3, top + h / 2}, unsigned(std::max(h / 3, 1)));
    x += h;
  }
  canvas.DrawText({x, top}, name);

  char value[32];
  canvas.Select(look.info_labels_font);
  const int label_height = int(look.info_labels_font.GetHeight());
  const int value_height = int(look.info_values_font.GetHeight());
  const int y = rc.bottom - m - value_height - label_height;
  canvas.DrawText({rc.left + m, y}, TranslateText("Distance"));
  const char *rel_alt = TranslateText("Rel. Alt.");
  canvas.DrawText({rc.right - m - int(canvas.CalcTextWidth(rel_alt)), y},
                  rel_alt);

  const Unit distance_unit = FormatUserDistanceSmart(t.distance, value, false);
  DrawValue(canvas, {rc.left + m, y + label_height}, value,
            Units::GetUnitName(distance_unit), false);
  FormatRelativeUserAltitude(t.relative_altitude, value, false);
  DrawValue(canvas, {rc.right - m, y + label_height}, value,
            Units::GetUnitName(Units::GetUserAltitudeUnit()), true);

  if (!HasWarning() && t.climb_rate_avg30s_available &&
      std::isfinite(t.climb_rate_avg30s)) {
    canvas.Select(look.info_labels_font);
    const char *vario = TranslateText("Vario");
    const int x = rc.right - m - int(canvas.CalcTextWidth(vario));
    canvas.DrawText({x, top}, vario);
    FormatUserVerticalSpeed(t.climb_rate_avg30s, value, false);
    DrawValue(canvas, {rc.right - m, top + label_height}, value,
              Units::GetUnitName(Units::GetUserVerticalSpeedUnit()), true);
  }
}

/* the value in the large font, the unit in the small one beside it;
   @p right: @p p is the right end */
void
FlarmTrafficControl::DrawValue(Canvas &canvas, PixelPoint p,
                               const char *value, const char *unit,
                               bool right)
{
  canvas.Select(look.info_values_font);
  const int value_width = int(canvas.CalcTextWidth(value));
  canvas.Select(look.info_units_font);
  const int unit_width = int(canvas.CalcTextWidth(unit));
  const int gap = GaugeScale(2);
  const int x = right ? p.x - value_width - gap - unit_width : p.x;
  canvas.Select(look.info_values_font);
  canvas.DrawText({x, p.y}, value);
  canvas.Select(look.info_units_font);
  /* on the value's base line */
  const int dy = int(look.info_values_font.GetAscentHeight()) -
    int(look.info_units_font.GetAscentHeight());
  canvas.DrawText({x + value_width + gap, p.y + std::max(dy, 0)}, unit);
}

class TrafficWidget;
TrafficWidget *shown_widget = nullptr;

class TrafficWidget final : public WindowWidget, NullBlackboardListener {
  std::unique_ptr<Button> zoom_in, zoom_out, previous, next, details, close;
  std::unique_ptr<FlarmTrafficControl> view;

public:
  ~TrafficWidget() noexcept override {
    if (shown_widget == this)
      shown_widget = nullptr;
    /* the children go before their container */
    zoom_in.reset(); zoom_out.reset(); previous.reset(); next.reset();
    details.reset(); close.reset();
    view.reset();
  }

  bool Command(std::string_view a) {
    if (a == "zoom in")
      view->ZoomBy(-1);
    else if (a == "zoom out")
      view->ZoomBy(1);
    else if (a == "previous")
      view->Step(false);
    else if (a == "next")
      view->Step(true);
    else if (a == "details")
      view->OpenDetails();
    else if (a == "zoom auto toggle")
      view->ToggleAutoZoom();
    else if (a == "northup toggle")
      view->ToggleNorthUp();
    else if (a == "label toggle")
      view->ToggleSideData();
    else
      return false;
    UpdateButtons();
    return true;
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const Look *look = GetMainWindow() != nullptr
      ? GetMainWindow()->GetLook() : nullptr;
    if (look == nullptr)
      throw std::runtime_error("no look");

    WindowStyle hidden;
    hidden.Hide();
    auto container = std::make_unique<ContainerWindow>();
    container->Create(&parent, rc, hidden);
    const PixelRect client{rc.GetSize()};

    view = std::make_unique<FlarmTrafficControl>(look->flarm_dialog,
                                                 look->gesture);
    view->Create(container.get(), client, WindowStyle());
    view->command = [this](std::string_view a) { return Command(a); };

    const ButtonLook &bl = look->dialog.button;
    auto make = [&](const char *caption, auto action) {
      return std::make_unique<Button>(*container, bl, caption, client,
                                      WindowStyle(), [this, action]{
        Command(action);
      });
    };
    zoom_in = make("+", "zoom in");
    zoom_out = make("-", "zoom out");
    previous = make("<", "previous");
    next = make(">", "next");
    details = make(TranslateText("Details"), "details");
    close = std::make_unique<Button>(*container, bl, TranslateText("Close"),
                                     client, hidden, []{
      GaugeHooks::leave_temporary_page();
    });
    SetWindow(std::move(container));
  }

  void Show(const PixelRect &rc) override {
    WindowWidget::Show(rc);
    shown_widget = this;
    Update(GetUIBlackboard().Basic());
    Layout();
    GetUIBlackboard().AddListener(*this);
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    if (shown_widget == this)
      shown_widget = nullptr;
    WindowWidget::Hide();
  }

  void Move(const PixelRect &rc) override {
    WindowWidget::Move(rc);
    Layout();
  }

  bool SetFocus() noexcept override {
    return false;
  }

private:
  void Layout() noexcept {
    const PixelRect client = GetWindow().GetClientRect();
    view->Move(client);
    const int w = int(client.GetWidth()), h = int(client.GetHeight());
    const int s = std::max(1, GaugeScale(1));
    const int m = std::max(1, int(Layout::min_control_height));
    const int b = std::max({w / 6, m, s + 1});
    const int c = std::max(1, b - s);
    zoom_in->Move({w / 2 - b, s, w / 2 - b + c, s + m});
    zoom_out->Move({w / 2, s, w / 2 + c, s + m});
    previous->Move({w / 2 - b, h - s - m, w / 2 - b + c, h - s});
    next->Move({w / 2, h - s - m, w / 2 + c, h - s});
    const int fifty = GaugeScale(50);
    details->Move({s, 3 * m / 2, s + fifty, 5 * m / 2});
    close->Move({w - s - fifty, 3 * m / 2, w - s, 5 * m / 2});
    for (Button *button : {zoom_in.get(), zoom_out.get(), previous.get(),
                           next.get(), details.get()})
      button->BringToTop();
    if (GaugeHooks::is_temporary_page(1)) {
      close->Show();
      close->BringToTop();
    } else
      close->Hide();
  }

  void UpdateButtons() noexcept {
    const auto states = GetTrafficButtonStates(
      view->HasWarning(), view->GetZoom(), view->GetTraffic().count);
    zoom_in->SetEnabled(states.zoom_in);
    zoom_out->SetEnabled(states.zoom_out);
    previous->SetEnabled(states.previous);
    next->SetEnabled(states.next);
    details->SetEnabled(states.details);
  }

  void Update(const MoreData &basic) {
    if (GetUISettings().traffic.auto_close_dialog &&
        basic.flarm.traffic.IsEmpty() && GaugeHooks::is_temporary_page(1)) {
      GaugeHooks::leave_temporary_page();
      return;
    }
    view->Update(basic);
    view->SetTaskDirection(GetUIBlackboard().Calculated());
    UpdateButtons();
  }

  void OnGPSUpdate(const MoreData &basic) override {
    Update(basic);
  }
};

} // namespace

std::unique_ptr<Widget>
CreateTrafficWidget()
{
  return std::make_unique<TrafficWidget>();
}

bool
TrafficPageCommand(std::string_view argument)
{
  return shown_widget != nullptr && shown_widget->Command(argument);
}
