#include "TaskPointDialog.hpp"
#include "Dialogs/Waypoint/WaypointDetailsDialog.hpp"
#include "Dialogs/Waypoint/WaypointListDialog.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/TaskPointKinds.hpp"
#include "Forms/UIGlobals.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "MovingMap/TaskPreview.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "Task/ObservationZones/AnnularSectorZone.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/KeyholeZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/ObservationZones/SectorZone.hpp"
#include "Task/ObservationZones/SymmetricSectorZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdio>

namespace TaskPointLogic {

namespace {

/* the zone editors' distance rows step by one user unit */
constexpr double DISTANCE_STEP = 1;

bool
Differs(double user_value, double stored_metres) noexcept
{
  return UserUnitDiffers(user_value, DISTANCE_STEP, stored_metres,
                         Units::GetUserDistanceUnit());
}

double
ToMetres(double user_value) noexcept
{
  return Units::ToSysUnit(user_value, Units::GetUserDistanceUnit());
}

} // namespace

bool
IsZoneSizeEditable(TaskFactoryType type) noexcept
{
  return type != TaskFactoryType::FaiGeneral;
}

StepButtons
GetStepButtons(unsigned index, unsigned count) noexcept
{
  return {index > 0, index + 1 < count};
}

const char *
GetPointCaption(TaskPointType type) noexcept
{
  switch (type) {
  case TaskPointType::Start:
    return N_("Start point");
  case TaskPointType::Ast:
    return N_("Task point");
  case TaskPointType::Aat:
    return N_("Assigned area point");
  case TaskPointType::Finish:
    return N_("Finish point");
  case TaskPointType::Unordered:
    break;
  }
  return nullptr;
}

std::string
FormatPointName(TaskPointType type, unsigned index, std::string_view name)
{
  char prefix[32];
  if (type == TaskPointType::Start)
    std::snprintf(prefix, sizeof(prefix), "%s", TranslateText("Start: "));
  else if (type == TaskPointType::Finish)
    std::snprintf(prefix, sizeof(prefix), "%s", TranslateText("Finish: "));
  else
    std::snprintf(prefix, sizeof(prefix), "%u: ", index);

  std::string text = std::string(prefix) + " " + std::string(name);
  if (text.size() >= 100)
    text.resize(99);
  return text;
}

std::string
FormatAlternatesCaption(unsigned count)
{
  if (count == 0)
    return TranslateText("Enable Alternate Starts");
  char buffer[50];
  std::snprintf(buffer, sizeof(buffer), "%s (%u)",
                TranslateText("Edit Alternates"), count);
  return buffer;
}

AlternateButtons
GetAlternateButtons(unsigned c, unsigned k) noexcept
{
  return {c > 0, c > 0 && c < k + 1};
}

bool
SaveRadius(CylinderZone &zone, double user_radius, bool editable)
{
  if (!editable || !Differs(user_radius, zone.GetRadius()))
    return false;
  zone.SetRadius(ToMetres(user_radius));
  return true;
}

bool
SaveGateWidth(LineSectorZone &zone, double user_width, bool editable)
{
  if (!editable || !Differs(user_width, zone.GetLength()))
    return false;
  zone.SetLength(ToMetres(user_width));
  return true;
}

bool
SaveInnerRadius(AnnularSectorZone &zone, double user_inner)
{
  if (!Differs(user_inner, zone.GetInnerRadius()))
    return false;
  const double inner = ToMetres(user_inner);
  zone.SetInnerRadius(inner);
  /* the outer radius is never below the inner one; either way the
     sector's boundary is computed again */
  zone.SetRadius(std::max(zone.GetRadius(), inner));
  return true;
}

} // namespace TaskPointLogic

using namespace TaskPointLogic;

namespace {

constexpr int RESULT_OK = 2;
constexpr int RESULT_CANCEL = 3;

Waypoints *
GetWaypoints() noexcept
{
  return data_components != nullptr ? data_components->waypoints.get() : nullptr;
}

GeoPoint
GetAircraftLocation() noexcept
{
  const MoreData &basic = GetUIBlackboard().Basic();
  return basic.location_available ? basic.location : GeoPoint::Invalid();
}

/** Edits the parameters of one zone shape. */
class ObservationZoneEditWidget : public RowFormWidget, protected DataFieldListener {
public:
  class Listener {
  public:
    virtual void OnZoneModified() noexcept = 0;
  protected:
    ~Listener() noexcept = default;
  };

protected:
  ObservationZonePoint &zone;
  Listener *listener;

public:
  ObservationZoneEditWidget(ObservationZonePoint &_zone, Listener *_listener) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), zone(_zone), listener(_listener) {}

  /** Reads the rows back into the zone; sets @p changed when it changed. */
  bool Save(bool &changed) noexcept override = 0;

protected:
  void OnModified(DataField &) noexcept override {
    if (listener != nullptr)
      listener->OnZoneModified();
  }

  WndProperty *AddDistance(const char *caption, const char *help, double max,
                           double metres) {
    return AddFloatUserUnit(caption, help, "%.1f %s", "%.1f", 0.1, max,
                            DISTANCE_STEP, true, UnitGroup::DISTANCE, metres,
                            this);
  }

  double GetDistance(unsigned i) const noexcept {
    return GetValueFloat(i);
  }
};

class CylinderZoneEditWidget final : public ObservationZoneEditWidget {
  const bool editable;

public:
  CylinderZoneEditWidget(CylinderZone &_zone, Listener *l, bool _editable) noexcept
    :ObservationZoneEditWidget(_zone, l), editable(_editable) {}

  void Prepare(ContainerWindow &, const PixelRect &) override {
    auto &z = static_cast<CylinderZone &>(zone);
    AddDistance(TranslateText("Radius"), TranslateText("Radius of the OZ cylinder."),
                200, z.GetRadius());
    SetRowEnabled(0, editable);
  }

  bool Save(bool &changed) noexcept override {
    if (SaveRadius(static_cast<CylinderZone &>(zone), GetDistance(0), editable))
      changed = true;
    return true;
  }
};

class LineSectorZoneEditWidget final : public ObservationZoneEditWidget {
  const bool editable;

public:
  LineSectorZoneEditWidget(LineSectorZone &_zone, Listener *l, bool _editable) noexcept
    :ObservationZoneEditWidget(_zone, l), editable(_editable) {}

  void Prepare(ContainerWindow &, const PixelRect &) override {
    auto &z = static_cast<LineSectorZone &>(zone);
    AddDistance(TranslateText("Gate width"),
                TranslateText("Width of the start/finish gate."), 200, z.GetLength());
    SetRowEnabled(0, editable);
  }

  bool Save(bool &changed) noexcept override {
    if (SaveGateWidth(static_cast<LineSectorZone &>(zone), GetDistance(0), editable))
      changed = true;
    return true;
  }
};

/* the sector (3), annular sector (9) and symmetric sector (10) */
class SectorZoneEditWidget final : public ObservationZoneEditWidget {
public:
  using ObservationZoneEditWidget::ObservationZoneEditWidget;

  void Prepare(ContainerWindow &, const PixelRect &) override {
    auto &sector = static_cast<SectorZone &>(zone);
    AddDistance(TranslateText("Radius"), TranslateText("Radius of the OZ sector."),
                200, sector.GetRadius());

    if (zone.GetShape() == ObservationZone::Shape::SymmetricQuadrant) {
      AddDummy();
      AddDummy();
      AddAngle(TranslateText("Angle"), TranslateText("Angle of the OZ sector"),
               static_cast<SymmetricSectorZone &>(zone).GetSectorAngle(), 10, true,
               this);
      return;
    }

    AddAngle(TranslateText("Start radial"), TranslateText("Start radial of the OZ area"),
             sector.GetStartRadial(), 10, true, this);
    AddAngle(TranslateText("Finish radial"), TranslateText("Finish radial of the OZ area"),
             sector.GetEndRadial(), 10, true, this);
    AddDummy();

    if (zone.GetShape() == ObservationZone::Shape::AnnularSector)
      AddDistance(TranslateText("Inner radius"),
                  TranslateText("Inner radius of the OZ sector."), 100,
                  static_cast<AnnularSectorZone &>(zone).GetInnerRadius());
  }

  bool Save(bool &changed) noexcept override {
    auto &sector = static_cast<SectorZone &>(zone);
    if (SaveRadius(sector, GetDistance(0), true))
      changed = true;

    if (zone.GetShape() == ObservationZone::Shape::SymmetricQuadrant) {
      auto &symmetric = static_cast<SymmetricSectorZone &>(zone);
      Angle angle = symmetric.GetSectorAngle();
      if (SaveValueAngle(3, angle)) {
        symmetric.SetSectorAngle(angle);
        changed = true;
      }
      return true;
    }

    Angle start = sector.GetStartRadial();
    if (SaveValueAngle(1, start)) {
      sector.SetStartRadial(start);
      changed = true;
    }
    Angle end = sector.GetEndRadial();
    if (SaveValueAngle(2, end)) {
      sector.SetEndRadial(end);
      changed = true;
    }

    if (zone.GetShape() == ObservationZone::Shape::AnnularSector &&
        SaveInnerRadius(static_cast<AnnularSectorZone &>(zone), GetDistance(4)))
      changed = true;
    return true;
  }
};

class KeyholeZoneEditWidget final : public ObservationZoneEditWidget {
public:
  using ObservationZoneEditWidget::ObservationZoneEditWidget;

  void Prepare(ContainerWindow &, const PixelRect &) override {
    auto &keyhole = static_cast<KeyholeZone &>(zone);
    AddDistance(TranslateText("Radius"), TranslateText("Radius of the OZ sector."),
                200, keyhole.GetRadius());
    AddDistance(TranslateText("Inner radius"),
                TranslateText("Inner radius of the OZ sector."), 100,
                keyhole.GetInnerRadius());
    AddAngle(TranslateText("Angle"), nullptr, keyhole.GetSectorAngle(), 10, true, this);
  }

  bool Save(bool &changed) noexcept override {
    auto &keyhole = static_cast<KeyholeZone &>(zone);
    if (SaveRadius(keyhole, GetDistance(0), true))
      changed = true;
    if (Differs(GetDistance(1), keyhole.GetInnerRadius())) {
      keyhole.SetInnerRadius(ToMetres(GetDistance(1)));
      changed = true;
    }
    Angle angle = keyhole.GetSectorAngle();
    if (SaveValueAngle(2, angle)) {
      keyhole.SetSectorAngle(angle);
      changed = true;
    }
    return true;
  }
};

/** A zone without parameters. */
class EmptyZoneWidget final : public NullWidget {
public:
  void Show(const PixelRect &) override {}
  void Hide() noexcept override {}
};

std::unique_ptr<Widget>
CreateZoneEditor(ObservationZonePoint &zone, ObservationZoneEditWidget::Listener *l,
                 bool editable)
{
  using Shape = ObservationZone::Shape;
  switch (zone.GetShape()) {
  case Shape::Cylinder:
    return std::make_unique<CylinderZoneEditWidget>(static_cast<CylinderZone &>(zone),
                                                    l, editable);
  case Shape::Line:
    return std::make_unique<LineSectorZoneEditWidget>(static_cast<LineSectorZone &>(zone),
                                                      l, editable);
  case Shape::Sector:
  case Shape::AnnularSector:
  case Shape::SymmetricQuadrant:
    return std::make_unique<SectorZoneEditWidget>(zone, l);
  case Shape::CustomKeyhole:
    return std::make_unique<KeyholeZoneEditWidget>(zone, l);
  case Shape::MatCylinder:
  case Shape::FaiSector:
  case Shape::DaecKeyhole:
  case Shape::BgaFixedCourse:
  case Shape::BgaEnhancedOption:
  case Shape::BgaStart:
    break;
  }
  return std::make_unique<EmptyZoneWidget>();
}

/** The point with its zone, centred. */
class PointPreview final : public PaintWindow {
  const OrderedTask &task;
  const unsigned &index;

public:
  PointPreview(const OrderedTask &_task, const unsigned &_index) noexcept
    :task(_task), index(_index) {}

protected:
  void OnPaint(Canvas &canvas) override {
    canvas.Clear(UIGlobals::GetDialogLook().background_color);
    const MainWindow *main = GetMainWindow();
    /* the point may just have been removed */
    if (main == nullptr || main->GetLook() == nullptr || index >= task.TaskSize())
      return;
    const OrderedTaskPoint *point = task.GetPoint(index);
    const Look &l = *main->GetLook();
    TaskPreviewContext context{
      GetUISettings().map, l.map.task, l.map.airspace,
      data_components != nullptr ? data_components->terrain.get() : nullptr,
      data_components != nullptr ? data_components->airspaces.get() : nullptr,
      GetAircraftLocation(),
    };
    DrawTaskPointPreview(canvas, GetClientRect(), task, *point, context, int(index));
  }
};

enum PropertyRow : unsigned {
  NAME, DETAILS, REMOVE, RELOCATE, TYPE, ALTERNATES, SCORE_EXIT,
};

class TaskPointWidget final : public NullWidget, DataFieldListener,
                              ObservationZoneEditWidget::Listener {
  WidgetDialog &dialog;
  OrderedTask &task;
  unsigned index;
  bool modified = false;
  bool refilling = false;

  RowFormWidget form{UIGlobals::GetDialogLook()};
  ManagedWidget editor;
  PointPreview preview;

  Button *previous_button = nullptr, *next_button = nullptr;

  PixelRect position{};

public:
  TaskPointWidget(WidgetDialog &_dialog, OrderedTask &_task, unsigned _index) noexcept
    :dialog(_dialog), task(_task), index(_index), preview(_task, index) {}

  bool IsModified() const noexcept { return modified; }

  void CreateButtons() {
    previous_button = &dialog.AddSymbolButton("<", [this]{ Step(-1); });
    next_button = &dialog.AddSymbolButton(">", [this]{ Step(1); });
    dialog.AddButton(TranslateText("Close"), RESULT_OK);
  }

  PixelSize GetMinimumSize() const noexcept override {
    return form.GetMinimumSize();
  }

  PixelSize GetMaximumSize() const noexcept override {
    return {4096, 4096};
  }

  void Initialise(ContainerWindow &parent, const PixelRect &rc) override {
    form.Initialise(parent, rc);
    editor.SetParent(parent);
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  void Unprepare() noexcept override {
    editor.Clear();
    preview.Destroy();
    form.Unprepare();
  }

  bool Save(bool &changed) noexcept override {
    SavePoint();
    changed |= modified;
    return true;
  }

  void Show(const PixelRect &rc) override {
    position = rc;
    const auto l = Calculate(rc);
    form.Show(l.form);
    editor.Move(l.editor);
    editor.Show();
    preview.Move(l.preview);
    preview.Show();
    Refresh();
  }

  void Hide() noexcept override {
    form.Hide();
    editor.Hide();
    preview.Hide();
  }

  void Move(const PixelRect &rc) override {
    position = rc;
    const auto l = Calculate(rc);
    form.Move(l.form);
    editor.Move(l.editor);
    preview.Move(l.preview);
  }

  bool SetFocus() noexcept override {
    return form.SetFocus();
  }

  bool HasFocus() const noexcept override {
    return form.HasFocus();
  }

  bool KeyPress(unsigned key_code) noexcept override {
    if (key_code == SDLK_LEFT && index > 0) {
      Step(-1);
      return true;
    }
    if (key_code == SDLK_RIGHT && index + 1 < task.TaskSize()) {
      Step(1);
      return true;
    }
    return false;
  }

private:
  OrderedTaskPoint &GetPoint() const noexcept {
    return *task.GetPoint(index);
  }

  struct Layout {
    PixelRect form, editor, preview;
  };

  Layout Calculate(const PixelRect &rc) const noexcept {
    Layout l;
    const bool landscape = rc.GetWidth() > rc.GetHeight();
    PixelRect left = rc, right = rc;
    if (landscape) {
      left.right = rc.left + int(rc.GetWidth()) / 2;
      right.left = left.right;
    } else {
      left.bottom = rc.top + int(rc.GetHeight() * 2 / 3);
      right.top = left.bottom;
    }
    const unsigned form_height = std::min(form.GetMinimumSize().height,
                                          unsigned(left.GetHeight()));
    l.form = {left.left, left.top, left.right, left.top + int(form_height)};
    l.editor = {left.left, l.form.bottom, left.right, left.bottom};
    l.preview = right;
    return l;
  }

  void SetModifiedChanged() noexcept {
    task.SetName({});
    task.UpdateGeometry();
    modified = true;
  }

  void SavePoint() noexcept;
  void RebuildEditor();
  void Refresh();
  void RefillTypes();
  void Step(int delta);

  void OnModified(DataField &df) noexcept override;
  void OnZoneModified() noexcept override {
    SavePoint();
    preview.Invalidate();
  }
};

void
TaskPointWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  form.AddReadOnly("", nullptr, "");
  form.AddButton(TranslateText("Details"), [this]{
    ShowWaypointDetailsDialog(GetWaypoints(), GetPoint().GetWaypointPtr(), false, false);
  });
  form.AddButton(TranslateText("Remove"), [this]{
    if (show_message_box(TranslateText("Remove task point?"), TranslateText("Task point"),
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    /* the editor must not outlive the zone it edits */
    editor.Clear();
    if (!task.GetFactory().Remove(index, true)) {
      RebuildEditor();
      return;
    }
    SetModifiedChanged();
    dialog.SetModalResult(RESULT_CANCEL);
  });
  form.AddButton(TranslateText("Relocate"), [this]{
    const Waypoints *waypoints = GetWaypoints();
    if (waypoints == nullptr)
      return;
    const GeoPoint location = index > 0
      ? task.GetPoint(index - 1)->GetLocation()
      : GetAircraftLocation();
    auto waypoint = ShowWaypointListDialog(*waypoints, location, &task, index);
    if (waypoint == nullptr || task.GetFactory().Relocate(index, waypoint) == nullptr)
      return;
    SetModifiedChanged();
    RebuildEditor();
    Refresh();
  });
  form.AddEnumEmpty(TranslateText("Type"), nullptr, this);
  form.AddButton(TranslateText("Enable Alternate Starts"), [this]{
    const Waypoints *waypoints = GetWaypoints();
    if (waypoints != nullptr && ShowAlternateStartsDialog(*waypoints, task)) {
      SetModifiedChanged();
      Refresh();
    }
  });
  form.AddBoolean(TranslateText("Score exit"), nullptr, false);

  WindowStyle style;
  style.Hide();
  preview.Create(&parent, rc, style);

  RebuildEditor();
  Refresh();
}

void
TaskPointWidget::SavePoint() noexcept
{
  OrderedTaskPoint &point = GetPoint();
  if (point.GetType() == TaskPointType::Ast) {
    auto &ast = static_cast<ASTPoint &>(point);
    const bool score_exit = form.GetValueBoolean(SCORE_EXIT);
    if (score_exit != ast.GetScoreExit()) {
      ast.SetScoreExit(score_exit);
      task.SetName({});
      modified = true;
    }
  }

  if (Widget *w = editor.Get()) {
    bool changed = false;
    w->Save(changed);
    if (changed) {
      task.UpdateGeometry();
      modified = true;
    }
  }
}

void
TaskPointWidget::RebuildEditor()
{
  editor.Clear();
  editor.Set(CreateZoneEditor(GetPoint().GetObservationZone(), this,
                              IsZoneSizeEditable(task.GetFactoryType())));
  editor.Move(Calculate(position).editor);
  editor.Prepare();
  if (form.IsDefined() && form.GetWindow().IsVisible())
    editor.Show();
}

void
TaskPointWidget::RefillTypes()
{
  refilling = true;
  WndProperty &row = form.GetControl(TYPE);
  static_cast<DataFieldEnum &>(*row.GetDataField()).ClearChoices();
  FillTaskPointKinds(row, task.GetFactory().GetValidTypes(index).GetMask(),
                     unsigned(AbstractTaskFactory::GetType(GetPoint())));
  refilling = false;
}

void
TaskPointWidget::Refresh()
{
  preview.Invalidate();
  RefillTypes();

  const auto steps = GetStepButtons(index, task.TaskSize());
  if (previous_button != nullptr) {
    previous_button->SetEnabled(steps.previous);
    next_button->SetEnabled(steps.next);
  }

  form.SetRowVisible(ALTERNATES, index == 0);
  if (auto *b = static_cast<Button *>(form.GetRow(ALTERNATES).window.get()))
    b->SetCaption(FormatAlternatesCaption(task.GetOptionalStartPointCount()));

  const OrderedTaskPoint &point = GetPoint();
  const bool fixed = point.GetType() == TaskPointType::Ast;
  form.SetRowVisible(SCORE_EXIT, fixed);
  if (fixed)
    form.LoadValue(SCORE_EXIT, static_cast<const ASTPoint &>(point).GetScoreExit());

  if (const char *caption = GetPointCaption(point.GetType()))
    dialog.SetCaption(TranslateText(caption));
  form.SetText(NAME, FormatPointName(point.GetType(), index,
                                     point.GetWaypoint().name).c_str());
}

void
TaskPointWidget::Step(int delta)
{
  const int i = int(index) + delta;
  if (i < 0 || unsigned(i) >= task.TaskSize())
    return;
  SavePoint();
  index = unsigned(i);
  RebuildEditor();
  Refresh();
}

void
TaskPointWidget::OnModified(DataField &df) noexcept
{
  if (refilling || &df != form.GetControl(TYPE).GetDataField())
    return;

  const auto type = TaskPointFactoryType(form.GetValueEnum(TYPE));
  if (type == AbstractTaskFactory::GetType(GetPoint()))
    return;

  AbstractTaskFactory &factory = task.GetFactory();
  const auto point = factory.CreateMutatedPoint(GetPoint(), type);
  if (point == nullptr || !factory.Replace(*point, index, true)) {
    RefillTypes();
    return;
  }

  SetModifiedChanged();
  RebuildEditor();
  Refresh();
}

/** The start and its alternates. */
class OptionStartsWidget final : public ListWidget {
  const Waypoints &waypoints;
  OrderedTask &task;
  bool modified = false;

  TextRowRenderer row_renderer;
  Button *relocate_button = nullptr, *remove_button = nullptr;

public:
  OptionStartsWidget(const Waypoints &_waypoints, OrderedTask &_task) noexcept
    :waypoints(_waypoints), task(_task) {}

  bool IsModified() const noexcept { return modified; }

  void CreateButtons(WidgetDialog &dialog) {
    relocate_button = &dialog.AddButton(TranslateText("Relocate"), [this]{
      Relocate(GetList().GetCursorIndex());
    });
    remove_button = &dialog.AddButton(TranslateText("Remove"), [this]{
      const unsigned c = GetList().GetCursorIndex();
      if (c > 0 && task.RemoveOptionalStart(c - 1)) {
        modified = true;
        Refresh();
      }
    });
    dialog.AddButton(TranslateText("Close"), RESULT_CANCEL);
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    CreateList(parent, UIGlobals::GetDialogLook(), rc,
               row_renderer.CalculateLayout(UIGlobals::GetDialogLook().text_font));
    Refresh();
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    const unsigned k = task.GetOptionalStartPointCount();
    if (index == 0) {
      const int x = row_renderer.DrawColumn(canvas, rc, "*");
      if (const auto *start = task.GetPoint(0))
        row_renderer.DrawTextRow(canvas, {x, rc.top, rc.right, rc.bottom},
                                 start->GetWaypoint().name);
    } else if (index <= k) {
      row_renderer.DrawTextRow(canvas, rc,
                               task.GetOptionalStartPoint(index - 1)->GetWaypoint().name);
    } else {
      row_renderer.DrawTextRow(canvas, rc, TranslateText("(Add Alternate Start)"));
    }
  }

  void OnCursorMoved(unsigned) noexcept override {
    UpdateButtons();
  }

  bool CanActivateItem(unsigned index) const noexcept override {
    return index > 0;
  }

  void OnActivateItem(unsigned index) noexcept override {
    Relocate(index);
  }

private:
  void Refresh() {
    GetList().SetLength(task.GetOptionalStartPointCount() + 2);
    GetList().Invalidate();
    UpdateButtons();
  }

  void UpdateButtons() {
    if (relocate_button == nullptr)
      return;
    const auto b = GetAlternateButtons(GetList().GetCursorIndex(),
                                       task.GetOptionalStartPointCount());
    relocate_button->SetEnabled(b.relocate);
    remove_button->SetEnabled(b.remove);
  }

  void Relocate(unsigned c) {
    const unsigned k = task.GetOptionalStartPointCount();
    if (c == 0 || c > k + 1 || task.TaskSize() == 0)
      return;

    auto waypoint = ShowWaypointListDialog(waypoints, task.GetPoint(0)->GetLocation());
    if (waypoint == nullptr)
      return;

    const bool ok = c <= k
      ? task.RelocateOptionalStart(c - 1, waypoint)
      : task.GetFactory().AppendOptionalStart(waypoint);
    if (ok)
      modified = true;
    Refresh();
  }
};

} // namespace

bool
ShowTaskPointDialog(OrderedTask &task, unsigned index)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr || index >= task.TaskSize())
    return false;

  TWidgetDialog<TaskPointWidget> dialog(WidgetDialog::Full{}, *parent,
                                        UIGlobals::GetDialogLook(),
                                        TranslateText("Waypoint"));
  auto &widget = dialog.CreateWidget(dialog, task, index);
  widget.CreateButtons();
  dialog.ShowModal();
  return widget.IsModified();
}

bool
ShowAlternateStartsDialog(const Waypoints &waypoints, OrderedTask &task)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  TWidgetDialog<OptionStartsWidget> dialog(WidgetDialog::Full{}, *parent,
                                           UIGlobals::GetDialogLook(),
                                           TranslateText("Alternate Start Points"));
  auto &widget = dialog.CreateWidget(waypoints, task);
  widget.CreateButtons(dialog);
  dialog.ShowModal();
  return widget.IsModified();
}
