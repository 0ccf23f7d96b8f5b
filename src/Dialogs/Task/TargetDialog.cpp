#include "TargetDialog.hpp"
#include "TargetLogic.hpp"
#include "Dialogs/Waypoint/WaypointDetailsDialog.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/AATPoint.hpp"
#include "FlightData/Blackboard/BlackboardListener.hpp"
#include "FlightData/Blackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/DataField/Base.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/BufferWindow.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace TargetLogic;

namespace {

constexpr int RESULT_OK = 2;

const AATPoint *
GetAAT(const OrderedTask &task, unsigned index) noexcept
{
  const auto *p = task.GetPoint(index);
  return p != nullptr && p->GetType() == TaskPointType::Aat
    ? static_cast<const AATPoint *>(p) : nullptr;
}

class TargetWidget;

/* the area of one task point with its target */
class TargetMapWindow final : public BufferWindow {
  ProtectedTaskManager &task_manager;
  TargetWidget &widget;
  MapView view;
  unsigned index = 0;
  Drag drag;

public:
  TargetMapWindow(ProtectedTaskManager &_tm, TargetWidget &_widget) noexcept
    :task_manager(_tm), widget(_widget) {}

  void SetTarget(unsigned i);

private:
  [[gnu::pure]] bool IsInside(PixelPoint p) const;
  [[gnu::pure]] std::optional<PixelPoint> TargetOnScreen() const;

protected:
  void OnPaintBuffer(Canvas &canvas) override;
  void OnPaint(Canvas &canvas) override;
  void OnResize(PixelSize size) override {
    BufferWindow::OnResize(size);
    SetTarget(index);
  }
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override {
    drag.Cancel();
    BufferWindow::OnCancelMode();
  }
};

enum Row : unsigned { NAME, PREVIOUS, NEXT, DISTANCE, RADIAL, ETE, DELTA_T, V_REMAINING, V_ACHIEVED, OPTIMIZED };

class TargetWidget final
  : public RowFormWidget, DataFieldListener, NullBlackboardListener {
  WidgetDialog &dialog;
  ProtectedTaskManager &task_manager;
  RateLimitedBlackboardListener rate_limited;
  TargetMapWindow map;

  unsigned active = 0, count = 0;
  unsigned index = 0;
  RangeRadial rr{0, Angle::Zero()};
  bool locked = false;
  bool updating = false;

public:
  TargetWidget(const DialogLook &look, WidgetDialog &_dialog,
               ProtectedTaskManager &_tm) noexcept
    :RowFormWidget(look), dialog(_dialog), task_manager(_tm),
     rate_limited(*this, std::chrono::milliseconds(1800), std::chrono::milliseconds(300)),
     map(_tm, *this) {}

  /** false without an ordered task */
  bool Load(int given) {
    const ProtectedTaskManager::Lease lease(task_manager);
    if (lease->GetMode() != TaskType::Ordered)
      return false;
    active = lease->GetOrderedTask().GetActiveTaskPointIndex();
    count = lease->GetOrderedTask().TaskSize();
    if (count == 0)
      return false;
    index = ChooseIndex(given, active, count);
    return true;
  }

  unsigned GetIndex() const noexcept { return index; }

  void Step(int delta) {
    index = StepIndex(index, delta, count);
    RefreshName();
    if (index >= count || index < active)
      rr = {0, Angle::Zero()};
    Refresh();
    map.SetTarget(index);
  }

  void RefreshName() {
    char buffer[80] = "";
    {
      const ProtectedTaskManager::Lease lease(task_manager);
      if (const auto *p = lease->GetOrderedTask().GetPoint(index))
        snprintf(buffer, sizeof(buffer), "%u: %s", index, p->GetWaypoint().name.c_str());
    }
    if (auto *b = static_cast<Button *>(GetRow(NAME).window.get()))
      b->SetCaption(buffer);
  }

  void Refresh();

  void SetTargetAt(const GeoPoint &location) {
    {
      ProtectedTaskManager::ExclusiveLease lease(task_manager);
      if (!lease->IsTargetLocked(index))
        lease->TargetLock(index, true);
      lease->SetTarget(index, location, true);
    }
    Refresh();
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool KeyPress(unsigned key) noexcept override {
    if (key == SDLK_LEFT || key == SDLK_RIGHT) {
      Step(key == SDLK_RIGHT ? 1 : -1);
      return true;
    }
    return RowFormWidget::KeyPress(key);
  }

private:
  void Layout(const PixelRect &rc, PixelRect &map_rc, PixelRect &form_rc) const;
  void OnModified(DataField &df) noexcept override;
  void OnCalculatedUpdate(const MoreData &, const DerivedInfo &) override {
    map.Invalidate();
    Refresh();
  }
};

void
TargetWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  PixelRect map_rc, form_rc;
  Layout(rc, map_rc, form_rc);
  WindowStyle style;
  style.Hide();
  map.Create(&parent, map_rc, style);

  AddButton("", [this]{
    WaypointPtr w;
    {
      const ProtectedTaskManager::Lease lease(task_manager);
      if (const auto *p = lease->GetOrderedTask().GetPoint(index))
        w = p->GetWaypointPtr();
    }
    ShowWaypointDetailsDialog(data_components != nullptr
                              ? data_components->waypoints.get() : nullptr,
                              w, false, false);
  });
  AddButton("<", [this]{ Step(-1); });
  AddButton(">", [this]{ Step(1); });
  AddFloat(TranslateText("Distance"),
           TranslateText("For AAT tasks, this setting can be used to adjust the target points within the AAT sectors. Larger values move the target points to produce larger task distances, smaller values move the target points to produce smaller task distances."),
           "%.0f %%", "%.0f", -100, 100, 5, false, 0, this);
  AddFloat(TranslateText("Radial"),
           TranslateText("For AAT tasks, this setting can be used to adjust the target points within the AAT sectors. Positive values rotate the range line clockwise, negative values rotate the range line counterclockwise."),
           "%.0f°", "%.0f", -90, 90, 5, false, 0, this);
  AddReadOnly(TranslateText("ETE"), TranslateText("Estimated time en-route to the next AAT target."));
  AddReadOnly(TranslateText("Delta T"), TranslateText("AAT Delta Time - Difference between estimated task time and AAT minimum time. Colored red if negative (expected arrival too early), or blue if in sector and can turn now with estimated arrival time greater than AAT time plus 5 minutes."));
  AddReadOnly(TranslateText("V rem."), TranslateText("Speed remaining"));
  AddReadOnly(TranslateText("V ach"), TranslateText("AA Speed - Assigned Area Task average speed achievable around target points remaining in minimum AAT time."));
  AddBoolean(TranslateText("Optimized"), nullptr, true, this);
}

void
TargetWidget::Layout(const PixelRect &rc, PixelRect &map_rc, PixelRect &form_rc) const
{
  if (rc.GetWidth() > rc.GetHeight()) {
    const int split = rc.left + std::min<int>(rc.GetHeight(), rc.GetWidth() * 3 / 5);
    map_rc = {rc.left, rc.top, split, rc.bottom};
    form_rc = {split, rc.top, rc.right, rc.bottom};
  } else {
    const int split = rc.top + std::min<int>(rc.GetWidth(), rc.GetHeight() / 2);
    map_rc = {rc.left, rc.top, rc.right, split};
    form_rc = {rc.left, split, rc.right, rc.bottom};
  }
}

void
TargetWidget::Show(const PixelRect &rc)
{
  PixelRect map_rc, form_rc;
  Layout(rc, map_rc, form_rc);
  map.Move(map_rc);
  map.Show();
  RowFormWidget::Show(form_rc);
  if (index < count)
    map.SetTarget(index);
  RefreshName();
  Refresh();
  GetUIBlackboard().AddListener(rate_limited);
}

void
TargetWidget::Hide() noexcept
{
  GetUIBlackboard().RemoveListener(rate_limited);
  map.Hide();
  RowFormWidget::Hide();
}

void
TargetWidget::Move(const PixelRect &rc)
{
  PixelRect map_rc, form_rc;
  Layout(rc, map_rc, form_rc);
  map.Move(map_rc);
  RowFormWidget::Move(form_rc);
}

void
TargetWidget::Refresh()
{
  bool editable = false, movable = false;
  unsigned min_time = 0;
  {
    const ProtectedTaskManager::Lease lease(task_manager);
    const OrderedTask &task = lease->GetOrderedTask();
    active = task.GetActiveTaskPointIndex();
    count = task.TaskSize();
    const AATPoint *aat = GetAAT(task, index);
    movable = aat != nullptr;
    if (aat != nullptr && index >= active) {
      const auto *previous = aat->GetPrevious();
      rr = ComputeRangeRadial(aat->GetObservationZone().GetReference(),
                              previous != nullptr ? previous->GetLocationRemaining()
                                                  : aat->GetLocation(),
                              aat->GetTargetLocation(), aat->GetLocationMin(),
                              aat->GetLocationMax(), rr.range);
      locked = aat->IsTargetLocked();
      editable = true;
    } else
      locked = false;
    min_time = task.GetOrderedTaskSettings().aat_min_time;
  }

  updating = true;
  SetRowVisible(OPTIMIZED, movable);
  LoadValue(OPTIMIZED, !locked);
  SetRowVisible(DISTANCE, editable);
  SetRowVisible(RADIAL, editable);
  SetRowEnabled(DISTANCE, locked);
  SetRowEnabled(RADIAL, locked);
  if (editable) {
    LoadValue(DISTANCE, 100 * rr.range);
    LoadValue(RADIAL, rr.radial.Degrees());
  }
  SetRowVisible(ETE, editable);
  SetRowVisible(DELTA_T, editable);

  const TaskStats &stats = GetUIBlackboard().Calculated().ordered_task_stats;
  char buffer[64];
  const double planned = stats.total.time_planned;
  FormatTimeSpan(buffer, std::chrono::seconds(long(std::max(0., planned))), 2);
  SetText(ETE, buffer);
  const long delta = long(planned) - long(min_time);
  char span[48];
  FormatTimeSpan(span, std::chrono::seconds(std::labs(delta)), 2);
  snprintf(buffer, sizeof(buffer), "%s%s", delta < 0 ? "-" : "", span);
  SetText(DELTA_T, buffer);
  if (stats.total.remaining.speed >= 0) {
    FormatUserTaskSpeed(stats.total.remaining.speed, buffer);
    SetText(V_REMAINING, buffer);
  }
  if (stats.total.travelled.speed >= 0) {
    FormatUserTaskSpeed(stats.total.travelled.speed, buffer);
    SetText(V_ACHIEVED, buffer);
  }
  updating = false;
}

void
TargetWidget::OnModified(DataField &df) noexcept
{
  if (updating || index < active)
    return;

  if (&df == &GetDataField(OPTIMIZED)) {
    locked = !GetValueBoolean(OPTIMIZED);
    ProtectedTaskManager::ExclusiveLease(task_manager)->TargetLock(index, locked);
  } else if (&df == &GetDataField(DISTANCE)) {
    const auto r = EditRange(rr, GetValueFloat(DISTANCE));
    if (!r)
      return;
    rr = *r;
    ProtectedTaskManager::ExclusiveLease(task_manager)->SetTarget(index, rr.range, rr.radial);
  } else if (&df == &GetDataField(RADIAL)) {
    bool renormalised;
    const auto r = EditRadial(rr, GetValueFloat(RADIAL), renormalised);
    if (!r)
      return;
    rr = *r;
    ProtectedTaskManager::ExclusiveLease(task_manager)->SetTarget(index, rr.range, rr.radial);
  } else
    return;

  map.Invalidate();
  Refresh();
}

void
TargetMapWindow::SetTarget(unsigned i)
{
  index = i;
  GeoPoint centre = GeoPoint::Invalid();
  double radius = 2000;
  {
    const ProtectedTaskManager::Lease lease(task_manager);
    const auto *p = lease->GetOrderedTask().GetPoint(i);
    if (p == nullptr)
      return;
    const auto &oz = p->GetObservationZone();
    centre = oz.GetReference();
    const auto *cylinder = dynamic_cast<const CylinderZone *>(&oz);
    radius = VisibleRadius(unsigned(oz.GetShape()),
                           cylinder != nullptr ? cylinder->GetRadius() : -1);
  }
  view.Set(centre, radius, GetSize());
  Invalidate();
}

bool
TargetMapWindow::IsInside(PixelPoint p) const
{
  const ProtectedTaskManager::Lease lease(task_manager);
  const auto *point = lease->GetOrderedTask().GetPoint(index);
  return point != nullptr && point->GetObservationZone().IsInSector(view.ToGeo(p));
}

std::optional<PixelPoint>
TargetMapWindow::TargetOnScreen() const
{
  const ProtectedTaskManager::Lease lease(task_manager);
  if (const AATPoint *aat = GetAAT(lease->GetOrderedTask(), index))
    return view.ToScreen(aat->GetTargetLocation());
  return std::nullopt;
}

void
TargetMapWindow::OnPaintBuffer(Canvas &canvas)
{
  canvas.Clear(COLOR_WHITE);
  std::vector<PixelPoint> task;
  std::vector<PixelPoint> zone;
  std::optional<PixelPoint> target;
  {
    const ProtectedTaskManager::Lease lease(task_manager);
    const OrderedTask &t = lease->GetOrderedTask();
    for (unsigned i = 0; i < t.TaskSize(); ++i) {
      const auto *p = t.GetPoint(i);
      const AATPoint *aat = GetAAT(t, i);
      task.push_back(view.ToScreen(aat != nullptr ? aat->GetTargetLocation()
                                   : p->GetLocation()));
    }
    if (const auto *p = t.GetPoint(index)) {
      const GeoPoint reference = p->GetObservationZone().GetReference();
      auto boundary = p->GetObservationZone().GetBoundary();
      std::sort(boundary.begin(), boundary.end(), [&](const GeoPoint &a, const GeoPoint &b) {
        return reference.Bearing(a).AsBearing().Radians() <
          reference.Bearing(b).AsBearing().Radians();
      });
      for (const auto &g : boundary)
        zone.push_back(view.ToScreen(g));
    }
    if (const AATPoint *aat = GetAAT(t, index))
      target = view.ToScreen(aat->GetTargetLocation());
  }

  if (zone.size() > 2) {
    canvas.Select(Pen(2, Color(0, 0, 200)));
    canvas.Select(Brush(Color(220, 220, 255)));
    canvas.DrawPolygon(zone.data(), zone.size());
  }
  if (task.size() > 1) {
    canvas.Select(Pen(2, Color(0, 160, 0)));
    canvas.DrawPolyline(task.data(), task.size());
  }
  if (target) {
    canvas.Select(Pen(2, COLOR_BLACK));
    canvas.Select(Brush(Color(255, 200, 0)));
    canvas.DrawCircle(*target, unsigned(Layout::GetTextPadding() * 3 + 3));
  }

  const MoreData &basic = GetUIBlackboard().Basic();
  if (basic.location_available) {
    canvas.Select(Pen(1, COLOR_BLACK));
    canvas.Select(Brush(COLOR_BLACK));
    canvas.DrawCircle(view.ToScreen(basic.location), 4);
  }
}

void
TargetMapWindow::OnPaint(Canvas &canvas)
{
  BufferWindow::OnPaint(canvas);
  if (drag.IsActive()) {
    canvas.Select(Pen(2, Color(200, 0, 0)));
    canvas.SelectHollowBrush();
    canvas.DrawCircle(drag.GetCurrent(), unsigned(Layout::GetTextPadding() * 3 + 3));
  }
}

static int
HitRadius() noexcept
{
  return int(Layout::control_height / 2);
}

bool
TargetMapWindow::OnMouseDown(PixelPoint p)
{
  if (drag.IsActive())
    return true;
  const auto t = TargetOnScreen();
  const bool on_target = t && std::abs(t->x - p.x) + std::abs(t->y - p.y) <= HitRadius();
  if (!drag.Press(p, on_target, IsInside(p)))
    return false;
  SetCapture();
  Invalidate();
  return true;
}

bool
TargetMapWindow::OnMouseMove(PixelPoint p, unsigned)
{
  if (!drag.IsActive())
    return false;
  drag.Move(p, IsInside(p), HitRadius());
  if (!drag.IsActive())
    ReleaseCapture();
  Invalidate();
  return true;
}

bool
TargetMapWindow::OnMouseUp(PixelPoint)
{
  if (!drag.IsActive())
    return false;
  ReleaseCapture();
  const PixelPoint at = drag.GetCurrent();
  if (drag.Release())
    widget.SetTargetAt(view.ToGeo(at));
  Invalidate();
  return true;
}

} // namespace

void
ShowTargetDialog(int index)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr || backend_components == nullptr ||
      backend_components->protected_task_manager == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  TWidgetDialog<TargetWidget> dialog(WidgetDialog::Full{}, *parent, look,
                                     TranslateText("Target"));
  auto &widget = dialog.CreateWidget(look, dialog,
                                     *backend_components->protected_task_manager);
  if (!widget.Load(index))
    return;
  dialog.AddButton(TranslateText("Close"), RESULT_OK);
  dialog.ShowModal();
}
