#include "WaypointEditor.hpp"
#include "WaypointFilter.hpp"
#include "WaypointListDialog.hpp"
#include "MovingMap/WaypointListRenderer.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Geodata/Waypoint/UserWaypoints.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/GeoPointDataField.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

namespace {

constexpr int RESULT_OK = 2;
constexpr int RESULT_CANCEL = 3;

constexpr StaticEnumChoice type_choices[] = {
  {0, N_("Turnpoint")}, {1, N_("Airport")}, {2, N_("Landable")}, {4, N_("Mountain Pass")},
  {3, N_("Mountain Top")}, {9, N_("Transmitter Mast")}, {7, N_("Tower")}, {6, N_("Tunnel")},
  {5, N_("Bridge")}, {8, N_("Power Plant")}, {12, N_("VOR")}, {13, N_("NDB")}, {14, N_("Dam")},
  {15, N_("Castle")}, {16, N_("Intersection")}, {11, N_("Marker")}, {17, N_("Control Point")},
  {18, N_("PG Take Off")}, {19, N_("PG Landing Zone")},
  {0, nullptr},
};

class WaypointEditWidget final : public RowFormWidget, DataFieldListener {
  Waypoint value;
  bool modified = false;
  bool altitude_changed = false, type_changed = false;

public:
  enum Row : unsigned { NAME, SHORTNAME, COMMENT, LOCATION, ALTITUDE, TYPE };

  WaypointEditWidget(const DialogLook &look, const Waypoint &_value) noexcept
    :RowFormWidget(look), value(_value) {}

  bool IsModified() const noexcept { return modified; }
  const Waypoint &GetValue() const noexcept { return value; }

  void Prepare(ContainerWindow &, const PixelRect &) override {
    AddText(TranslateText("Name"), nullptr, value.name.c_str(), this);
    AddText(TranslateText("Short Name"), nullptr, value.shortname.c_str(), this);
    AddText(TranslateText("Comment"), nullptr, value.comment.c_str(), this);
    Add(TranslateText("Location"), nullptr,
        new GeoPointDataField(value.location, GetUserCoordinateFormat(), this));
    AddFloatUserUnit(TranslateText("Altitude"), nullptr, "%.0f %s", "%.0f",
                     0, 30000, 5, false, UnitGroup::ALTITUDE,
                     value.GetElevationOr0(), this);
    AddEnum(TranslateText("Type"), nullptr, type_choices, unsigned(value.type), this);
  }

  bool Save(bool &changed) noexcept override {
    WaypointEdit edit;
    edit.name = static_cast<const DataField &>(GetDataField(NAME)).GetAsString();
    edit.shortname = GetDataField(SHORTNAME).GetAsString();
    edit.comment = GetDataField(COMMENT).GetAsString();
    edit.location = static_cast<const GeoPointDataField &>(GetDataField(LOCATION)).GetValue();
    if (altitude_changed)
      edit.elevation = Units::ToSysUnit(GetValueFloat(ALTITUDE),
                                        Units::GetUserAltitudeUnit());
    if (type_changed)
      edit.type = Waypoint::Type(GetValueEnum(TYPE));
    ApplyWaypointEdit(value, edit);
    changed |= modified;
    return true;
  }

private:
  void OnModified(DataField &df) noexcept override {
    modified = true;
    if (&df == &GetDataField(ALTITUDE))
      altitude_changed = true;
    else if (&df == &GetDataField(TYPE))
      type_changed = true;
  }
};

} // namespace

void
ApplyWaypointEdit(Waypoint &waypoint, const WaypointEdit &edit) noexcept
{
  waypoint.name = edit.name;
  waypoint.shortname = edit.shortname;
  waypoint.comment = edit.comment;
  waypoint.location = edit.location;
  if (edit.elevation)
    waypoint.SetElevation(*edit.elevation);
  if (edit.type) {
    waypoint.type = *edit.type;
    waypoint.flags.turn_point = *edit.type == Waypoint::Type::Turnpoint ||
      *edit.type == Waypoint::Type::Airport;
  }
}

bool
ShowWaypointEditor(Waypoint &waypoint)
{
  if (GetUserCoordinateFormat() == CoordinateFormat::UTM) {
    show_message_box(TranslateText("Sorry, the waypoint editor is not yet available "
                                 "for the UTM coordinate format."),
                   TranslateText("Waypoint Editor"), MB_OK);
    return false;
  }

  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  const DialogLook &look = UIGlobals::GetDialogLook();
  TWidgetDialog<WaypointEditWidget> dialog(WidgetDialog::Auto{}, *parent, look,
                                           TranslateText("Waypoint Editor"));
  dialog.CreateWidget(look, waypoint);
  dialog.AddButton(TranslateText("OK"), RESULT_OK);
  dialog.AddButton(TranslateText("Cancel"), RESULT_CANCEL);
  if (dialog.ShowModal() != RESULT_OK || !dialog.GetChanged())
    return false;

  waypoint = dialog.GetWidget().GetValue();
  return true;
}

bool
SaveUserWaypointsLogged(const Waypoints &waypoints) noexcept
{
  try {
    SaveUserWaypoints(waypoints);
    return true;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        TranslateText("Failed to save waypoints"));
    return false;
  }
}

namespace {

class WaypointManagerWidget final : public ListWidget {
  WidgetDialog &dialog;
  Waypoints &waypoints;
  std::vector<WaypointPtr> items;
  TwoTextRowsRenderer row_renderer;
  Button *edit_button = nullptr, *delete_button = nullptr;
  bool modified = false;

public:
  WaypointManagerWidget(WidgetDialog &_dialog, Waypoints &_waypoints) noexcept
    :dialog(_dialog), waypoints(_waypoints) {}

  bool IsModified() const noexcept { return modified; }
  const std::vector<WaypointPtr> &GetItems() const noexcept { return items; }

  void SetButtons(Button &edit, Button &del) noexcept {
    edit_button = &edit;
    delete_button = &del;
  }

  void UpdateList() {
    items.clear();
    waypoints.VisitAll([this](const WaypointPtr &w) {
      if (w->origin == Waypoint::Origin::User)
        items.push_back(w);
    });
    if (IsDefined()) {
      GetList().SetLength(std::max<unsigned>(1, items.size()));
      GetList().SetCursorIndex(0);
      GetList().Invalidate();
    }
    if (edit_button != nullptr) {
      edit_button->SetEnabled(!items.empty());
      delete_button->SetEnabled(!items.empty());
    }
  }

  void Changed() {
    modified = true;
    UpdateList();
  }

  void OnNew() {
    const MoreData &basic = GetUIBlackboard().Basic();
    Waypoint w(basic.location_available ? basic.location : GeoPoint::Invalid());
    w.origin = Waypoint::Origin::User;
    w.flags.turn_point = true;
    std::optional<double> elevation;
    if (data_components != nullptr && data_components->terrain && w.location.IsValid()) {
      const auto h = data_components->terrain->GetTerrainHeight(w.location);
      if (!h.IsSpecial() && h.GetValue() > -30000)
        elevation = double(h.GetValue());
    }
    if (!elevation && basic.HasAltitude())
      elevation = basic.nav_altitude;
    if (elevation)
      w.SetElevation(*elevation, ElevationSource::Terrain);

    if (!ShowWaypointEditor(w) || w.name.empty())
      return;
    {
      const ScopeSuspendAllThreads suspend;
      waypoints.Append(std::move(w));
      waypoints.Optimise();
    }
    Changed();
  }

  void OnImport() {
    const auto picked = ShowWaypointListDialog(waypoints, GetUIBlackboard().Basic().location);
    if (picked == nullptr)
      return;
    Waypoint copy = *picked;
    copy.origin = Waypoint::Origin::User;
    if (!ShowWaypointEditor(copy))
      return;
    {
      const ScopeSuspendAllThreads suspend;
      waypoints.Replace(picked, std::move(copy));
      waypoints.Optimise();
    }
    Changed();
  }

  WaypointPtr GetCursor() const noexcept {
    const unsigned i = IsDefined() ? GetList().GetCursorIndex() : 0;
    return i < items.size() ? items[i] : nullptr;
  }

  void OnEdit() {
    const auto w = GetCursor();
    if (w == nullptr)
      return;
    Waypoint copy = *w;
    if (!ShowWaypointEditor(copy))
      return;
    {
      const ScopeSuspendAllThreads suspend;
      waypoints.Replace(w, std::move(copy));
      waypoints.Optimise();
    }
    Changed();
  }

  void OnDelete() {
    const auto w = GetCursor();
    if (w == nullptr ||
        show_message_box(w->name.c_str(), TranslateText("Delete waypoint?"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    {
      const ScopeSuspendAllThreads suspend;
      waypoints.Erase(w);
      waypoints.Optimise();
    }
    Changed();
  }

  void OnSave() {
    SaveUserWaypointsLogged(waypoints);
    modified = false;
  }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.bold_font, look.small_font));
    UpdateList();
  }

  void Show(const PixelRect &rc) override {
    ListWidget::Show(rc);
    UpdateList();
  }

  /* ListCursorHandler */
  bool CanActivateItem(unsigned i) const noexcept override {
    return i < items.size();
  }

  void OnActivateItem(unsigned) noexcept override {
    try {
      OnEdit();
    } catch (...) {
      LogError(std::current_exception());
    }
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc, unsigned i) noexcept override {
    if (i >= items.size())
      return;
    const MainWindow *main = GetMainWindow();
    static const WaypointLook empty_look{};
    WaypointListRenderer::Draw(canvas, rc, *items[i], nullptr, row_renderer,
                               main != nullptr && main->GetLook() != nullptr
                               ? main->GetLook()->map.waypoint : empty_look,
                               GetUIBlackboard().GetUISettings().map.waypoint,
                               WaypointReachability::NONE);
  }
};

} // namespace

void
ShowWaypointManagerDialog(Waypoints &waypoints)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  TWidgetDialog<WaypointManagerWidget> dialog(WidgetDialog::Full{}, *parent, look,
                                              TranslateText("Waypoint Editor"));
  auto &widget = dialog.CreateWidget(dialog, waypoints);
  dialog.AddButton(TranslateText("New"), [&widget]{ widget.OnNew(); });
  dialog.AddButton(TranslateText("Import"), [&widget]{ widget.OnImport(); });
  Button &edit = dialog.AddButton(TranslateText("Edit"), [&widget]{ widget.OnEdit(); });
  dialog.AddButton(TranslateText("Save"), [&widget]{ widget.OnSave(); });
  Button &del = dialog.AddButton(TranslateText("Delete"), [&widget]{ widget.OnDelete(); });
  dialog.AddButton(TranslateText("Close"), RESULT_CANCEL);
  widget.SetButtons(edit, del);
  widget.UpdateList();
  dialog.ShowModal();

  if (widget.IsModified() &&
      show_message_box(TranslateText("Save changes to waypoint file?"),
                     TranslateText("Waypoints edited"),
                     MB_YESNO | MB_ICONQUESTION) == IDYES)
    SaveUserWaypointsLogged(waypoints);
}
