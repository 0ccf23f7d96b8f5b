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
#include "GlideComputer/RateLimitedBlackboardListener.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/BufferWindow.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Look/Look.hpp"
#include "MovingMap/AircraftRenderer.hpp"
#include "MovingMap/AirspaceRenderer.hpp"
#include "MovingMap/BackgroundRenderer.hpp"
#include "MovingMap/MapScreenTexts.hpp"
#include "MovingMap/MapWindow.hpp"
#include "MovingMap/TaskRenderer.hpp"
#include "MovingMap/TrailRenderer.hpp"
#include "MovingMap/WaypointRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "Geodata/Waypoint/WaypointLabelList.hpp"
#include "Task/Factory/TaskValidationErrors.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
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

/* what the target map draws besides the task */
struct TargetMapSources {
  const MapLook &look;
  const TopographyLook *topography_look = nullptr;
  const RasterTerrain *terrain = nullptr;
  const TopographyStore *topography = nullptr;
  const Airspaces *airspaces = nullptr;
  const Waypoints *waypoints = nullptr;
  const TraceRecorder *trace = nullptr;
};

/* the area of one task point with its target, over the moving map's
   layers */
class TargetMapWindow final : public BufferWindow {
  ProtectedTaskManager &task_manager;
  TargetWidget &widget;
  const MapLook &look;
  const Airspaces *airspaces;
  const TraceRecorder *trace;
  WindowProjection projection;
  BackgroundRenderer background;
  std::unique_ptr<TopographyRenderer> topography_renderer;
  AirspaceRenderer airspace_renderer;
  WaypointRenderer waypoint_renderer;
  TrailRenderer trail_renderer;
  LabelBlock label_block;
  unsigned index = 0;
  Drag drag;

public:
  TargetMapWindow(ProtectedTaskManager &_tm, TargetWidget &_widget,
                  const TargetMapSources &sources) noexcept
    :task_manager(_tm), widget(_widget), look(sources.look),
     airspaces(sources.airspaces), trace(sources.trace),
     airspace_renderer(sources.look.airspace),
     waypoint_renderer(sources.waypoints, sources.look.waypoint),
     trail_renderer(sources.look.trail) {
    /* small maps shade on the CPU: no shader to build on the UI thread */
    background.SetCPUOnly(true);
    background.SetTerrain(sources.terrain);
    airspace_renderer.SetAirspaces(sources.airspaces);
    if (sources.topography != nullptr && sources.topography_look != nullptr)
      topography_renderer =
        std::make_unique<TopographyRenderer>(*sources.topography,
                                             *sources.topography_look);
    projection.SetScale(0.01);
  }

  void SetTarget(unsigned i);

private:
  bool IsInside(PixelPoint p) const;
  std::optional<PixelPoint> TargetOnScreen() const;
  void DrawTask(Canvas &canvas, PixelPoint aircraft);

protected:
  void OnPaintBuffer(Canvas &canvas) override;
  void OnPaint(Canvas &canvas) override;
  void OnResize(PixelSize size) override {
    BufferWindow::OnResize(size);
    projection.SetScreenSize(size);
    projection.SetScreenOrigin({int(size.width / 2), int(size.height / 2)});
    projection.UpdateScreenBounds();
    SetTarget(index);
  }
  void OnDestroy() noexcept override {
    topography_renderer.reset();
    background.SetTerrain(nullptr);
    airspace_renderer.SetAirspaces(nullptr);
    waypoint_renderer.SetWaypoints(nullptr);
    BufferWindow::OnDestroy();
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
               ProtectedTaskManager &_tm,
               const TargetMapSources &sources) noexcept
    :RowFormWidget(look), dialog(_dialog), task_manager(_tm),
     rate_limited(*this, std::chrono::milliseconds(1800), std::chrono::milliseconds(300)),
     map(_tm, *this, sources) {}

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
  void ShareCaptionWidth() noexcept;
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

/* the six value rows line up on the widest of their own captions, not
   on the check box's */
void
TargetWidget::ShareCaptionWidth() noexcept
{
  if (GetControl(DISTANCE).GetCaptionWidth() < 0)
    return;
  int width = 0;
  for (unsigned row = DISTANCE; row <= V_ACHIEVED; ++row)
    width = std::max(width, int(GetControl(row).GetRecommendedCaptionWidth()));
  for (unsigned row = DISTANCE; row <= V_ACHIEVED; ++row)
    GetControl(row).SetCaptionWidth(width);
}

void
TargetWidget::Show(const PixelRect &rc)
{
  PixelRect map_rc, form_rc;
  Layout(rc, map_rc, form_rc);
  map.Move(map_rc);
  map.Show();
  RowFormWidget::Show(form_rc);
  ShareCaptionWidth();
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
  ShareCaptionWidth();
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
  std::optional<Color> delta_color;
  switch (GetDeltaTColour(double(delta), index == active && stats.inside_oz)) {
  case DeltaTColour::EARLY:
    delta_color = Color(0xd0, 0, 0);
    break;
  case DeltaTColour::CAN_TURN:
    delta_color = Color(0, 0, 0xd0);
    break;
  case DeltaTColour::NORMAL:
    break;
  }
  GetControl(DELTA_T).SetValueColor(delta_color);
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
  CentreProjection(projection, centre, radius, GetSize());
  Invalidate();
}

bool
TargetMapWindow::IsInside(PixelPoint p) const
{
  const ProtectedTaskManager::Lease lease(task_manager);
  const auto *point = lease->GetOrderedTask().GetPoint(index);
  return point != nullptr &&
    point->GetObservationZone().IsInSector(projection.ScreenToGeo(p));
}

std::optional<PixelPoint>
TargetMapWindow::TargetOnScreen() const
{
  const ProtectedTaskManager::Lease lease(task_manager);
  if (const AATPoint *aat = GetAAT(lease->GetOrderedTask(), index))
    return projection.GeoToScreen(aat->GetTargetLocation());
  return std::nullopt;
}

void
TargetMapWindow::DrawTask(Canvas &canvas, PixelPoint)
{
  const MoreData &basic = GetUIBlackboard().Basic();
  const ProtectedTaskManager::Lease lease(task_manager);
  const AbstractTask *active = lease->GetActiveTask();
  if (active == nullptr || IsError(active->CheckTask()))
    return;

  const OrderedTask &task = lease->GetOrderedTask();
  const OZRenderer oz(look.task, look.airspace);
  TaskPointRenderer points(canvas, projection, look.task,
                           task.GetTaskProjection(), oz, false,
                           TaskPointRenderer::TargetMode::ALL,
                           basic.location_available ? basic.location
                                                    : GeoPoint::Invalid(),
                           GetUIBlackboard().Calculated().task_stats.task_finished);
  TaskRenderer(points, projection).Draw(task);
}

void
TargetMapWindow::OnPaintBuffer(Canvas &canvas)
{
  const UIBlackboard &blackboard = GetUIBlackboard();
  const MapSettings &settings = blackboard.GetUISettings().map;
  const MoreData &basic = blackboard.Basic();
  const DerivedInfo &calculated = blackboard.Calculated();
  const ComputerSettings &computer = blackboard.GetComputerSettings();

  const PixelRect rc = canvas.GetRect();
  label_block.Reset();

  const PixelPoint aircraft = basic.location_available
    ? projection.GeoToScreen(basic.location) : PixelPoint{0, 0};

  background.Draw(canvas, projection, settings.terrain);

  const bool topography = topography_renderer != nullptr &&
    settings.topography_enabled;
  if (topography)
    topography_renderer->Draw(canvas, projection);

  if (airspaces != nullptr && settings.airspace.enable)
    airspace_renderer.DrawFiltered(canvas, projection, basic, calculated,
                                   computer, settings.airspace);

  DrawTask(canvas, aircraft);

  /* full names here: the map is small and shows few points */
  WaypointRendererSettings waypoint_settings = settings.waypoint;
  waypoint_settings.display_text_type = 0;
  WaypointLabelList labels(rc.left - 2, rc.top - 2, rc.right + 6,
                           rc.bottom + 2);
  waypoint_renderer.Render(canvas, projection, waypoint_settings,
                           computer.polar, computer.task, basic, calculated,
                           &task_manager, nullptr, labels);
  DrawWaypointLabels(canvas, look.waypoint, rc, labels, label_block);

  if (trace != nullptr)
    trail_renderer.DrawRecent(canvas, *trace, projection,
                              std::max(basic.time - 600, 0.));

  if (topography)
    DrawTopographyLabels(canvas, projection, *topography_renderer,
                         label_block);

  if (basic.location_available)
    DrawAircraft(canvas, settings, look.aircraft,
                 basic.track - projection.GetScreenAngle(), aircraft);

  RenderMapScale(canvas, projection, rc, 0);
}

void
TargetMapWindow::OnPaint(Canvas &canvas)
{
  BufferWindow::OnPaint(canvas);
  if (drag.IsActive())
    look.task.target_icon.Draw(canvas, drag.GetCurrent());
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
    widget.SetTargetAt(projection.ScreenToGeo(at));
  Invalidate();
  return true;
}

} // namespace

void
ShowTargetDialog(int index)
{
  MainWindow *main = GetMainWindow();
  if (main == nullptr || main->GetLook() == nullptr ||
      backend_components == nullptr ||
      backend_components->protected_task_manager == nullptr)
    return;

  TargetMapSources sources{main->GetLook()->map};
  sources.topography_look = &main->GetTopographyLook();
  if (data_components != nullptr) {
    sources.terrain = data_components->terrain.get();
    sources.topography = data_components->topography.get();
    sources.airspaces = data_components->airspaces.get();
    sources.waypoints = data_components->waypoints.get();
  }
  if (backend_components->glide_computer != nullptr)
    sources.trace = &backend_components->glide_computer->GetTraceRecorder();

  const DialogLook &look = UIGlobals::GetDialogLook();
  TWidgetDialog<TargetWidget> dialog(WidgetDialog::Full{}, *main, look,
                                     TranslateText("Target"));
  auto &widget = dialog.CreateWidget(look, dialog,
                                     *backend_components->protected_task_manager,
                                     sources);
  if (!widget.Load(index))
    return;
  dialog.AddButton(TranslateText("Close"), RESULT_OK);
  dialog.ShowModal();
}
