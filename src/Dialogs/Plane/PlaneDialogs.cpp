#include "PlaneDialogs.hpp"
#include "PolarShapeEditWidget.hpp"
#include "Dialogs/WeGlide/WeGlideAircraft.hpp"

#include "FlightDataBlackboard/PlaneActions.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/PlaneFile.hpp"
#include "FlightData/Profile/PolarStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/FilePicker.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/Exception.hpp"
#include "TaskGlide/PolarRecord.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <SDL_keycode.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

bool
IsPlainFileName(std::string_view name) noexcept
{
  if (name.empty() || name == "." || name == "..")
    return false;
  return std::none_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
  });
}

std::string
PlaneFileName(const Plane &plane)
{
  if (!plane.registration.empty())
    return plane.registration.c_str();

  /* a type such as "Para EN B/DHV12" is no file name as it stands */
  for (const char *name : {plane.type.c_str(), plane.polar_name.c_str()}) {
    std::string s = name;
    for (char &ch : s) {
      const auto c = static_cast<unsigned char>(ch);
      if (ch == '/' || ch == '\\' || c < 0x20 || c == 0x7f)
        ch = '-';
    }
    if (!s.empty())
      return s;
  }
  return {};
}

void
ApplyPolarStoreItem(Plane &plane, const PolarStore::Item &item) noexcept
{
  const PolarRecord record = item.ToPolarRecord();
  plane.reference_mass = record.reference_mass;
  plane.empty_mass = item.empty_mass;
  plane.max_ballast = record.max_ballast;
  plane.polar_shape = record.shape;
  if (record.wing_area > 0)
    plane.wing_area = record.wing_area;
  /* without a known maximum speed the fastest measured point is the
     limit: a paraglider's 50 km/h, not the 200 km/h of a new plane */
  plane.max_speed = record.v_no > 0 ? record.v_no
    : std::max({record.shape[0].v, record.shape[1].v, record.shape[2].v});
  if (item.handicap != 0)
    plane.handicap = item.handicap;
  plane.polar_name.Assign(item.name);
}

bool
ImportPolarFile(Plane &plane, Path path) noexcept
{
  std::optional<PolarRecord> record;
  try {
    record = ReadPolarFile(path);
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }

  if (!record) {
    LogFormat("No polar in {}", path.c_str());
    return false;
  }

  plane.max_ballast = record->max_ballast;
  plane.polar_shape = record->shape;
  plane.reference_mass = record->reference_mass;
  if (record->wing_area > 0)
    plane.wing_area = record->wing_area;
  if (record->v_no > 0)
    plane.max_speed = record->v_no;
  plane.polar_name.Assign(path.GetBase().c_str());
  return true;
}

namespace {

std::string
JoinCaption(const char *a, const char *b)
{
  /* a plane without a registration: no colon with nothing after it */
  std::string s = b == nullptr || *b == 0 ? std::string{a}
                                          : fmt::format("{}: {}", a, b);
  if (s.size() > 127)
    s.resize(127);
  return s;
}

void
ShowError(std::exception_ptr e, const char *caption)
{
  const std::string text = e ? GetFullMessage(e) : "Unknown exception";
  show_message_box(text.c_str(), caption, MB_OK | MB_ICONERROR);
}

/* ------------------------------------------------------------------ */

class PlanePolarWidget final : public RowFormWidget, DataFieldListener {
  enum Rows { NAME, INVALID, REFERENCE_MASS, POINTS };

  Plane plane;
  WidgetDialog &dialog;
  PolarShapeEditWidget *shape_editor = nullptr;

public:
  PlanePolarWidget(const Plane &_plane, WidgetDialog &_dialog) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), plane(_plane),
     dialog(_dialog) {}

  const Plane &GetPlane() const noexcept { return plane; }

  void Prepare(ContainerWindow &, const PixelRect &) override {
    AddReadOnly(TranslateText("Name"), nullptr, plane.polar_name.c_str());
    if (auto *invalid = dynamic_cast<WndFrame *>(AddLabel(TranslateText("Invalid"))))
      invalid->SetTextColor(Color(255, 0, 0));
    AddFloatUserUnit(TranslateText("Reference Mass"),
                     TranslateText("Reference mass of the polar."),
                     "%.0f %s", "%.0f", 0,
                     Units::ToUserUnit(1000, Units::GetUserMassUnit()), 5, false,
                     UnitGroup::MASS, plane.reference_mass);

    DataFieldListener *listener = this;
    auto editor = std::make_unique<PolarShapeEditWidget>(GetLook(),
                                                         plane.polar_shape,
                                                         listener);
    shape_editor = editor.get();
    Add(std::move(editor));
  }

  void Show(const PixelRect &rc) override {
    RowFormWidget::Show(rc);
    UpdateInvalid();
  }

  /** The shape the fields hold now. */
  PolarShape ReadShape() const noexcept {
    shape_editor->Save();
    return shape_editor->GetValue();
  }

  void UpdateInvalid() noexcept {
    SetRowVisible(INVALID, !IsPolarShapeUsable(ReadShape()));
  }

  void Refresh() noexcept {
    SetText(NAME, plane.polar_name.c_str());
    LoadValue(REFERENCE_MASS, plane.reference_mass, UnitGroup::MASS);
    shape_editor->SetValue(plane.polar_shape);
    UpdateInvalid();
  }

  void PickBuiltIn() {
    const auto items = PolarStore::GetAll();
    const DialogLook &look = UIGlobals::GetDialogLook();
    TextRowRenderer renderer;
    const unsigned height = renderer.CalculateLayout(look.text_font);
    FunctionListItemRenderer painter(
      [&](Canvas &canvas, const PixelRect &rc, unsigned i) {
        renderer.DrawTextRow(canvas, rc, items[i].name);
      }, height);
    const int i = ListPicker(TranslateText("Load Polar"), items.size(), 0,
                             height, painter);
    if (i < 0 || unsigned(i) >= items.size())
      return;
    ApplyPolarStoreItem(plane, items[i]);
    Refresh();
  }

  void Import() {
    FileDataField df;
    df.ScanDirectoryTop("*.plr");
    if (!FilePicker(TranslateText("Load Polar From File"), df, nullptr))
      return;
    const char *path = df.GetValue();
    if (path == nullptr || *path == 0)
      return;
    if (!ImportPolarFile(plane, Path{path})) {
      show_message_box(TranslateText("Failed to load file."),
                       TranslateText("Import"), MB_OK | MB_ICONERROR);
      return;
    }
    Refresh();
  }

  bool Save(bool &changed) noexcept override {
    const PolarShape shape = ReadShape();
    if (IsPolarShapeUsable(shape) &&
        std::memcmp(&shape, &plane.polar_shape, sizeof(shape)) != 0) {
      plane.polar_shape = shape;
      changed = true;
    }
    changed |= SaveValueUserUnit(REFERENCE_MASS, plane.reference_mass,
                                 UnitGroup::MASS);
    return true;
  }

private:
  /* a point field */
  void OnModified(DataField &) noexcept override {
    plane.polar_name = "Custom";
    SetText(NAME, plane.polar_name.c_str());
    UpdateInvalid();
  }
};

/* ------------------------------------------------------------------ */

class PlaneEditWidget final : public RowFormWidget, DataFieldListener {
  enum Rows {
    REGISTRATION, COMPETITION_ID, POLAR, TYPE, HANDICAP, WING_AREA,
    EMPTY_MASS, MAX_TAKEOFF_MASS, MAX_BALLAST, DUMP_TIME, MAX_SPEED,
    WEGLIDE_TYPE, WEGLIDE_NAME,
  };

  Plane plane;
  WidgetDialog &dialog;
  Button *polar_button = nullptr;

public:
  PlaneEditWidget(const Plane &_plane, WidgetDialog &_dialog) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), plane(_plane),
     dialog(_dialog) {}

  const Plane &GetPlane() const noexcept { return plane; }

  std::string PolarCaption() const {
    if (plane.polar_name.empty())
      return TranslateText("Polar");
    std::string s = fmt::format("{}: {}", TranslateText("Polar"),
                                plane.polar_name.c_str());
    if (s.size() > 63)
      s.resize(63);
    return s;
  }

  void Prepare(ContainerWindow &, const PixelRect &) override {
    AddText(TranslateText("Registration"), nullptr,
            plane.registration.c_str(), this);
    AddText(TranslateText("Comp. ID"), nullptr, plane.competition_id.c_str());
    polar_button = AddButton(PolarCaption().c_str(), [this]{ EditPolar(); });
    AddText(TranslateText("Type"), nullptr, plane.type.c_str());
    AddInteger(TranslateText("Handicap"), nullptr, "%u %%", "%u", 50, 150, 1,
               int(plane.handicap));
    AddFloat(TranslateText("Wing Area"), nullptr, "%.1f m²", "%.1f", 0, 40,
             0.1, false, plane.wing_area);
    const double mass_max = Units::ToUserUnit(1000, Units::GetUserMassUnit());
    AddFloatUserUnit(TranslateText("Empty Mass"),
                     TranslateText("Net mass of the rigged plane."),
                     "%.0f %s", "%.0f", 0, 1000, 5, false, UnitGroup::MASS,
                     plane.empty_mass);
    AddFloatUserUnit(TranslateText("MTOW"),
                     TranslateText("Maximum takeoff weight of the glider."),
                     "%.0f %s", "%.0f", 0, mass_max, 5, false, UnitGroup::MASS,
                     plane.max_takeoff_mass);
    AddFloat(TranslateText("Max. Ballast"), nullptr, "%.0f l", "%.0f", 0, 500,
             5, false, plane.max_ballast);
    AddInteger(TranslateText("Dump Time"), nullptr, "%u s", "%u", 10, 300, 5,
               int(plane.dump_time));
    AddFloatUserUnit(TranslateText("Max. Cruise Speed"),
                     TranslateText("Upper limit for MacCready speed-to-fly, including final glide. Prevents the glide computer from commanding unrealistically high cruise speeds. A typical choice is the rough-air / green-arc limit from the flight manual."),
                     "%.0f %s", "%.0f", 0, 300, 5, false,
                     UnitGroup::HORIZONTAL_SPEED, plane.max_speed);
    auto *weglide_type =
      AddInteger(TranslateText("WeGlide Type"), nullptr, "%u", "%u", 0, 9999,
                 1, int(plane.weglide_aircraft_type), this);
    /* editing picks from the service's aircraft types */
    weglide_type->SetEditCallback([](const char *, DataField &df, const char *) {
      auto &field = static_cast<DataFieldInteger &>(df);
      std::uint32_t id = field.GetValue() < 0 ? 0 : unsigned(field.GetValue());
      if (!PickWeGlideAircraftType(id))
        return false;
      field.SetAsInteger(int(id));
      return true;
    });
    AddReadOnly(TranslateText("WeGlide Aircraft"), nullptr,
                WeGlideName().c_str());
  }

  std::string WeGlideName() const {
    if (plane.weglide_aircraft_type == 0)
      return "-";
    char name[96];
    return WeGlide::FindAircraftName(plane.weglide_aircraft_type, name)
      ? std::string{name} : std::string{TranslateText("Unknown")};
  }

  void EditPolar() {
    bool changed = false;
    SaveAll(changed);
    if (!ShowPlanePolarDialog(plane))
      return;

    if (polar_button != nullptr)
      polar_button->SetCaption(PolarCaption());
    if (plane.polar_name != "Custom")
      plane.type = plane.polar_name;
    LoadValue(TYPE, plane.type.c_str());
    LoadValue(HANDICAP, int(plane.handicap));
    LoadValue(WING_AREA, plane.wing_area);
    LoadValue(EMPTY_MASS, plane.empty_mass, UnitGroup::MASS);
    LoadValue(MAX_TAKEOFF_MASS, plane.max_takeoff_mass, UnitGroup::MASS);
    LoadValue(MAX_BALLAST, plane.max_ballast);
    LoadValue(MAX_SPEED, plane.max_speed, UnitGroup::HORIZONTAL_SPEED);
  }

  void SaveAll(bool &changed) noexcept {
    changed |= SaveValueText(REGISTRATION, plane.registration.buffer(),
                             plane.registration.capacity());
    changed |= SaveValueText(COMPETITION_ID, plane.competition_id.buffer(),
                             plane.competition_id.capacity());
    changed |= SaveValueText(TYPE, plane.type.buffer(), plane.type.capacity());
    changed |= SaveValueUnsigned(HANDICAP, plane.handicap);
    changed |= SaveValueDouble(WING_AREA, plane.wing_area);
    changed |= SaveValueUserUnit(EMPTY_MASS, plane.empty_mass, UnitGroup::MASS);
    changed |= SaveValueUserUnit(MAX_TAKEOFF_MASS, plane.max_takeoff_mass,
                                 UnitGroup::MASS);
    changed |= SaveValueDouble(MAX_BALLAST, plane.max_ballast);
    changed |= SaveValueUnsigned(DUMP_TIME, plane.dump_time);
    changed |= SaveValueUserUnit(MAX_SPEED, plane.max_speed,
                                 UnitGroup::HORIZONTAL_SPEED);
    changed |= SaveValueUnsigned(WEGLIDE_TYPE, plane.weglide_aircraft_type);
  }

  bool Save(bool &changed) noexcept override {
    SaveAll(changed);
    return true;
  }

private:
  void OnModified(DataField &df) noexcept override {
    if (&df == &GetDataField(REGISTRATION)) {
      std::string registration;
      SaveValue(REGISTRATION, registration);
      dialog.SetCaption(JoinCaption(TranslateText("Plane Details"),
                                    registration.c_str()));
    } else if (&df == &GetDataField(WEGLIDE_TYPE)) {
      SaveValueUnsigned(WEGLIDE_TYPE, plane.weglide_aircraft_type);
      SetText(WEGLIDE_NAME, WeGlideName().c_str());
    }
  }
};

/* ------------------------------------------------------------------ */

class PlaneListWidget final : public ListWidget {
  struct ListItem {
    std::string name;
    std::string path;
  };

  std::vector<ListItem> list;
  WidgetDialog *dialog = nullptr;
  Button *edit_button = nullptr, *copy_button = nullptr,
    *delete_button = nullptr, *activate_button = nullptr;
  TwoTextRowsRenderer row_renderer;

public:
  void CreateButtons(WidgetDialog &_dialog) {
    dialog = &_dialog;
    dialog->AddButton(TranslateTextInContext("Button", "New"),
                      [this]{ NewClicked(); });
    edit_button = &dialog->AddButton(TranslateTextInContext("Button", "Edit"),
                                     [this]{ EditClicked(false); });
    copy_button = &dialog->AddButton(TranslateTextInContext("Button", "Copy"),
                                     [this]{ EditClicked(true); });
    delete_button = &dialog->AddButton(TranslateTextInContext("Button", "Delete"),
                                       [this]{ DeleteClicked(); });
    activate_button = &dialog->AddButton(TranslateText("Activate"),
                                         [this]{ ActivateClicked(); });
  }

  void UpdateList() {
    list.clear();

    struct Visitor final : File::Visitor {
      std::vector<ListItem> &list;
      explicit Visitor(std::vector<ListItem> &_list) noexcept :list(_list) {}
      void Visit(Path path, Path filename) override {
        std::string name{filename.c_str()};
        if (name.ends_with(".zpp"))
          name.resize(name.size() - 4);
        if (name.size() > 31)
          name.resize(31);
        list.push_back({std::move(name), path.c_str()});
      }
    } visitor{list};
    VisitDataFiles("*.zpp", visitor);

    std::sort(list.begin(), list.end(), [](const ListItem &a, const ListItem &b) {
      return std::strcoll(a.name.c_str(), b.name.c_str()) < 0;
    });

    if (!IsDefined())
      return;

    ListControl &control = GetList();
    control.SetLength(list.size());
    control.Invalidate();

    const bool any = !list.empty();
    for (Button *b : {edit_button, copy_button, delete_button, activate_button})
      if (b != nullptr)
        b->SetEnabled(any);
    if (dialog != nullptr)
      dialog->GetButtonPanel().KeepSelectionUsable();
  }

  /* Enter on the list asks to activate the plane under the cursor */
  bool KeyPress(unsigned key_code) noexcept override {
    if (key_code == SDLK_RETURN && IsDefined() && GetList().HasFocus() &&
        Current() != nullptr)
      return ActivateCursor();
    return ListWidget::KeyPress(key_code);
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.text_font, look.small_font));
    UpdateList();
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned i) noexcept override {
    if (i >= list.size())
      return;
    const ListItem &item = list[i];
    if (Profile::PathIsEqual("PlanePath", Path{item.path.c_str()}))
      row_renderer.DrawFirstRow(canvas, rc,
                                fmt::format("{} - {}", item.name,
                                            TranslateTextInContext("Plane", "Active")));
    else
      row_renderer.DrawFirstRow(canvas, rc, item.name);

    std::string_view shown = item.path;
    const std::string primary = GetPrimaryDataPath().c_str();
    if (shown.starts_with(primary + "/"))
      shown.remove_prefix(primary.size() + 1);
    row_renderer.DrawSecondRow(canvas, rc, shown);
  }

  bool CanActivateItem(unsigned i) const noexcept override {
    return i < list.size();
  }

  void OnActivateItem(unsigned i) noexcept override {
    if (i >= list.size())
      return;
    const std::string question =
      fmt::format(fmt::runtime(TranslateText("Activate plane \"{}\"?")),
                  list[i].name);
    if (show_message_box(question.c_str(), " ", MB_YESNO) == IDYES)
      Load(i, false);
  }

private:
  [[gnu::pure]] const ListItem *Current() const noexcept {
    if (!IsDefined())
      return nullptr;
    const unsigned i = GetList().GetCursorIndex();
    return i < list.size() ? &list[i] : nullptr;
  }

  bool Load(unsigned i, bool reload) noexcept {
    const ListItem &item = list[i];
    bool ok = false;
    try {
      ok = PlaneFile::Select(GetComputerSettings(),
                             Path{item.path.c_str()}, reload);
    } catch (...) {
      LogError(std::current_exception());
    }

    if (!ok) {
      const std::string text =
        fmt::format(fmt::runtime(TranslateText("Activating plane \"{}\" failed.")),
                    item.name);
      show_message_box(text.c_str(), TranslateText("Error"), MB_OK | MB_ICONERROR);
    }
    GetList().Invalidate();
    return ok;
  }

  void ActivateClicked() {
    if (Current() == nullptr)
      return;
    if (Load(GetList().GetCursorIndex(), false) && dialog != nullptr)
      dialog->SetModalResult(2);
  }

  /**
   * Edits @p plane until the pilot cancels or it is written: the typed
   * registration names the file in @p directory.  @p old_path is the
   * file edited in place (empty for "New" and "Copy").
   */
  void EditLoop(Plane &plane, const std::string &directory,
                const std::string &old_path) {
    while (true) {
      if (!ShowPlaneEditDialog(plane))
        return;

      /* a paraglider has no registration: the type names the file */
      const std::string name = PlaneFileName(plane);
      const std::string_view registration = name;
      if (registration.empty()) {
        show_message_box(TranslateText("Please enter the registration or the type of the plane!"),
                         TranslateText("Error"), MB_OK | MB_ICONERROR);
        continue;
      }

      if (!IsPlainFileName(registration)) {
        const std::string text =
          fmt::format(fmt::runtime(TranslateText("The registration \"{}\" cannot be used as a file name.")),
                      registration);
        show_message_box(text.c_str(), TranslateText("Error"), MB_OK | MB_ICONERROR);
        continue;
      }

      const std::string path = directory + "/" + std::string(registration) + ".zpp";
      const bool same_file = !old_path.empty() && path == old_path;

      if (!same_file && File::Exists(Path{path.c_str()})) {
        const std::string question =
          fmt::format(fmt::runtime(TranslateText("Plane \"{}\" already exists. Overwrite it?")),
                      registration);
        if (show_message_box(question.c_str(), TranslateText("Overwrite"),
                             MB_YESNO | MB_ICONQUESTION) != IDYES)
          continue;
      }

      try {
        PlaneFile::WriteFile(plane, Path{path.c_str()});
      } catch (...) {
        ShowError(std::current_exception(), TranslateText("Failed to save file."));
        return;
      }

      const bool was_active = !old_path.empty() &&
        Profile::PathIsEqual("PlanePath", Path{old_path.c_str()});
      if (!old_path.empty() && !same_file)
        File::Delete(Path{old_path.c_str()});

      UpdateList();

      if (was_active) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const ListItem &i) { return i.path == path; });
        if (it != list.end())
          Load(unsigned(it - list.begin()), true);
      }
      return;
    }
  }

  void NewClicked() {
    Plane plane{};
    plane.handicap = 100;
    plane.max_speed = 55.555;
    EditLoop(plane, PlaneFile::GetDirectory().c_str(), {});
  }

  void EditClicked(bool copy) {
    const ListItem *item = Current();
    if (item == nullptr)
      return;
    /* copies: UpdateList() replaces the items */
    const std::string old_path = item->path;
    const std::string directory = Path{old_path.c_str()}.GetParent().c_str();

    Plane plane{};
    PlaneFile::ReadFile(plane, Path{old_path.c_str()});
    EditLoop(plane, directory, copy ? std::string{} : old_path);
  }

  void DeleteClicked() {
    const ListItem *item = Current();
    if (item == nullptr)
      return;
    const std::string question =
      fmt::format(fmt::runtime(TranslateText("Delete plane \"{}\"?")), item->name);
    if (show_message_box(question.c_str(), TranslateText("Delete"),
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    File::Delete(Path{item->path.c_str()});
    UpdateList();
  }
};

} // namespace

bool
ShowPlanePolarDialog(Plane &plane)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      JoinCaption(TranslateText("Plane Polar"),
                                  plane.registration.c_str()));
  auto widget = std::make_unique<PlanePolarWidget>(plane, dialog);
  PlanePolarWidget &polar = *widget;
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), 3);
  dialog.AddButton(TranslateText("List"), [&polar]{ polar.PickBuiltIn(); });
  dialog.AddButton(TranslateText("Import"), [&polar]{ polar.Import(); });
  dialog.SetWidget(std::move(widget));

  if (dialog.ShowModal() != 2)
    return false;

  const bool loaded = plane.loaded;
  plane = polar.GetPlane();
  plane.loaded = loaded;
  return true;
}

bool
ShowPlaneEditDialog(Plane &plane)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Plane Details"));
  auto widget = std::make_unique<PlaneEditWidget>(plane, dialog);
  PlaneEditWidget &edit = *widget;
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), 3);
  dialog.SetWidget(std::move(widget));

  if (dialog.ShowModal() != 2)
    return false;

  const bool loaded = plane.loaded;
  plane = edit.GetPlane();
  plane.loaded = loaded;
  return true;
}

void
ShowPlaneListDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Planes"));
  auto widget = std::make_unique<PlaneListWidget>();
  widget->CreateButtons(dialog);
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.GetButtonPanel().StartSelection(0);
  dialog.SetWidget(std::move(widget));
  dialog.ShowModal();
}
