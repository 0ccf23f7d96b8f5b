#include "WaypointListDialog.hpp"
#include "WaypointDetailsDialog.hpp"
#include "WaypointFilter.hpp"
#include "MovingMap/WaypointListRenderer.hpp"
#include "MovingMap/WaypointRenderer.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <SDL_keycode.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int RESULT_OK = 2;
constexpr int RESULT_CANCEL = 3;

enum FilterRow : unsigned { NAME, DISTANCE, DIRECTION, TYPE };

std::string
HeadingChoiceText(Angle heading)
{
  char degrees[16];
  snprintf(degrees, sizeof(degrees), "%u°",
           unsigned(std::lround(heading.AsBearing().Degrees())) % 360);
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "HDG(%s)", degrees);
  return buffer;
}

class WaypointListWidget;

class WaypointFilterWidget final : public RowFormWidget {
  DataFieldListener &listener;
  const Waypoints &waypoints;
  char suggestions[128];

public:
  WaypointFilterWidget(const DialogLook &look, DataFieldListener &_listener,
                       const Waypoints &_waypoints) noexcept
    :RowFormWidget(look), listener(_listener), waypoints(_waypoints) {}

  void FillDirection(Angle heading, unsigned value) {
    auto &df = static_cast<DataFieldEnum &>(GetDataField(DIRECTION));
    df.ClearChoices();
    df.AddChoice(0, "*");
    const std::string h = HeadingChoiceText(heading);
    df.AddChoice(1, h.c_str());
    for (unsigned i = 0; i < 12; ++i) {
      char buffer[16];
      snprintf(buffer, sizeof(buffer), "%u°", i * 30);
      df.AddChoice(2 + i, buffer);
    }
    df.SetValue(value);
    GetControl(DIRECTION).RefreshDisplay();
  }

  void Prepare(ContainerWindow &, const PixelRect &) override {
    const WaypointFilter &filter = GetWaypointFilter();

    Add(TranslateText("Name"), nullptr,
        new PrefixDataField(filter.name.c_str(), [this](const char *prefix) {
          return waypoints.SuggestNamePattern(prefix, suggestions,
                                              sizeof(suggestions));
        }, &listener));

    auto *distance = new DataFieldEnum(&listener);
    distance->AddChoice(0, "*");
    const auto choices = GetWaypointDistanceChoices();
    for (unsigned i = 0; i < choices.size(); ++i) {
      char buffer[32];
      snprintf(buffer, sizeof(buffer), "%u %s", choices[i],
               Units::GetUserDistanceUnitName());
      distance->AddChoice(i + 1, buffer);
    }
    distance->SetValue(filter.distance);
    Add(TranslateText("Distance"), nullptr, distance);

    Add(TranslateText("Direction"), nullptr, new DataFieldEnum(&listener));
    FillDirection(GetUIBlackboard().Basic().track, filter.direction);

    bool has_map = false;
    waypoints.VisitAll([&](const WaypointPtr &w) {
      if (w->origin == Waypoint::Origin::Map)
        has_map = true;
    });
    std::vector<std::string> files;
    for (const auto &p : Profile::GetMultiplePaths("WPFileList"))
      files.emplace_back(p.c_str());
    const auto map_file = Profile::GetPath("MapFile");

    auto *type = new DataFieldEnum(&listener);
    for (const auto &c : MakeWaypointTypeChoices(has_map,
                                                 map_file != nullptr ? map_file.c_str() : "",
                                                 files))
      type->AddChoice(c.id, c.id < WAYPOINT_FILE_CHOICE_BASE && c.id != WTF_MAP
                      ? TranslateText(c.name.c_str()) : c.name.c_str());
    type->SetValue(filter.type == WTF_FILE && filter.file >= 0
                   ? WAYPOINT_FILE_CHOICE_BASE + unsigned(filter.file)
                   : filter.type);
    Add(TranslateText("Type"), nullptr, type);
  }
};

class WaypointListWidget
  : public ListWidget, public DataFieldListener, public NullBlackboardListener {
protected:
  WidgetDialog &dialog;
  const Waypoints &waypoints;
  GeoPoint location;
  Angle last_heading;
  std::optional<WaypointFilterTask> task;
  std::vector<WaypointPtr> task_points;
  const char *extra_text;
  bool *extra_chosen;

  std::vector<WaypointListItem> items;
  /* what the dialog returns: the cursor's waypoint when it ended */
  WaypointPtr chosen;
  /* the first row is the caller's text or "Choose a filter" */
  bool extra_row = false;

  WaypointFilterWidget *filter_widget = nullptr;
  TwoTextRowsRenderer row_renderer;
  int preselected = -1;
  bool updating = false;

public:
  WaypointListWidget(WidgetDialog &_dialog, const Waypoints &_waypoints,
                     GeoPoint _location, Angle heading,
                     std::optional<WaypointFilterTask> _task,
                     std::vector<WaypointPtr> _task_points,
                     const char *_extra_text, bool *_extra_chosen) noexcept
    :dialog(_dialog), waypoints(_waypoints), location(_location),
     last_heading(heading), task(std::move(_task)),
     task_points(std::move(_task_points)),
     extra_text(_extra_text), extra_chosen(_extra_chosen) {}

  void SetPreselected(int i) noexcept {
    preselected = i;
  }

  void SetFilterWidget(WaypointFilterWidget &w) noexcept {
    filter_widget = &w;
  }

  const std::vector<WaypointListItem> &GetItems() const noexcept {
    return items;
  }

  const WaypointPtr &GetChosen() const noexcept {
    return chosen;
  }

  /** Ends the dialog with the waypoint under the cursor. */
  void Finish() noexcept {
    chosen = GetCursorWaypoint();
    dialog.SetModalResult(RESULT_OK);
  }

  /** The waypoint under the cursor, null on an extra or empty row. */
  WaypointPtr GetCursorWaypoint() const noexcept {
    if (!IsDefined())
      return nullptr;
    const unsigned i = GetList().GetCursorIndex();
    const unsigned offset = extra_row ? 1 : 0;
    if (i < offset || i - offset >= items.size())
      return nullptr;
    return items[i - offset].waypoint;
  }

  void UpdateList() {
    const WaypointFilter &filter = GetWaypointFilter();
    items = BuildWaypointList(waypoints, filter, location, last_heading,
                              task ? &*task : nullptr, task_points);
    for (const auto &i : items)
      i.Compute(location);

    const bool showing_task = !task_points.empty() && filter.IsEmpty() &&
      filter.type != WTF_LAST_USED;
    extra_row = extra_text != nullptr || (showing_task && !items.empty());

    if (!IsDefined())
      return;
    auto &list = GetList();
    list.SetLength(std::max<unsigned>(1, items.size() + (extra_row ? 1 : 0)));
    /* a rebuilt list starts at its first waypoint, the first time at the
       preselected task point */
    unsigned cursor = extra_row && !items.empty() ? 1 : 0;
    if (showing_task && preselected >= 0 && unsigned(preselected) < items.size())
      cursor = unsigned(preselected) + (extra_row ? 1 : 0);
    preselected = -1;
    list.SetCursorIndex(cursor);
    list.Invalidate();
  }

  virtual void OpenDetails() {
    if (auto w = GetCursorWaypoint();
        w != nullptr &&
        ShowWaypointDetailsDialog(data_components != nullptr
                                  ? data_components->waypoints.get() : nullptr,
                                  w, true, true))
      Finish();
  }

  void EditName() {
    if (filter_widget != nullptr)
      filter_widget->GetControl(NAME).BeginEditing();
  }

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    CreateList(parent, look, rc,
               row_renderer.CalculateLayout(look.bold_font, look.small_font));
  }

  void Show(const PixelRect &rc) override {
    ListWidget::Show(rc);
    UpdateList();
    GetUIBlackboard().AddListener(*this);
  }

  void Hide() noexcept override {
    GetUIBlackboard().RemoveListener(*this);
    ListWidget::Hide();
  }

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override {
    if (updating || filter_widget == nullptr)
      return;
    WaypointFilter &filter = GetWaypointFilter();
    try {
      if (&df == &filter_widget->GetDataField(NAME)) {
        const std::string text = df.GetAsString();
        filter.name = text.substr(0, 10);
        if (text.size() > 1 && IsDefined())
          GetList().SetFocus();
      } else {
        const unsigned value = static_cast<DataFieldEnum &>(df).GetValue();
        if (&df == &filter_widget->GetDataField(DISTANCE))
          filter.distance = value;
        else if (&df == &filter_widget->GetDataField(DIRECTION))
          filter.direction = value;
        else if (value < WAYPOINT_FILE_CHOICE_BASE) {
          filter.type = uint8_t(value);
          filter.file = -1;
        } else {
          filter.type = WTF_FILE;
          filter.file = int(value - WAYPOINT_FILE_CHOICE_BASE);
        }
      }
      UpdateList();
    } catch (...) {
    }
  }

  /* BlackboardListener */
  void OnGPSUpdate(const MoreData &basic) override {
    const WaypointFilter &filter = GetWaypointFilter();
    if (filter.direction != 1 || GetUIBlackboard().Calculated().circling.circling)
      return;
    if ((basic.track - last_heading).AsDelta().AbsoluteRadians() <
        std::numbers::pi / 3)
      return;
    last_heading = basic.track;
    if (filter_widget != nullptr) {
      updating = true;
      filter_widget->FillDirection(last_heading, filter.direction);
      updating = false;
    }
    UpdateList();
  }

  /* ListCursorHandler */
  bool CanActivateItem(unsigned) const noexcept override {
    return true;
  }

  void OnActivateItem(unsigned index) noexcept override {
    if (extra_row && index == 0) {
      if (extra_text != nullptr) {
        if (extra_chosen != nullptr)
          *extra_chosen = true;
        dialog.SetModalResult(RESULT_OK);
      } else
        EditName();
      return;
    }
    if (items.empty()) {
      EditName();
      return;
    }
    ActivateWaypoint();
  }

  virtual void ActivateWaypoint() noexcept {
    Finish();
  }

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;
};

void
WaypointListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                unsigned index) noexcept
{
  static constexpr const char *choose = N_("Choose a filter or click here");
  if (extra_row) {
    if (index == 0) {
      row_renderer.DrawFirstRow(canvas, rc, extra_text != nullptr
                                ? extra_text : TranslateText(choose));
      return;
    }
    --index;
  }

  if (index >= items.size()) {
    if (index == 0)
      row_renderer.DrawFirstRow(canvas, rc,
                                !GetWaypointFilter().IsEmpty() || waypoints.IsEmpty()
                                ? TranslateText("No Match!")
                                : TranslateText(choose));
    return;
  }

  const WaypointListItem &item = items[index];
  const Waypoint &w = *item.waypoint;

  const UIBlackboard &blackboard = GetUIBlackboard();
  WaypointReachability reachability = WaypointReachability::NONE;
  if (w.IsLandable()) {
    const ProtectedRoutePlanner *planner = backend_components != nullptr
      ? backend_components->route_planner.get() : nullptr;
    const ComputerSettings &settings = blackboard.GetComputerSettings();
    reachability = ComputeWaypointReachability(w, blackboard.Basic(),
                                               blackboard.Calculated(),
                                               settings.polar, settings.task,
                                               planner);
  }

  const MainWindow *main = GetMainWindow();
  static const WaypointLook empty_look{};
  const GeoVector vector(item.distance, item.bearing);
  WaypointListRenderer::Draw(canvas, rc, w, item.distance >= 0 ? &vector : nullptr,
                             row_renderer,
                             main != nullptr && main->GetLook() != nullptr
                             ? main->GetLook()->map.waypoint : empty_look,
                             blackboard.GetUISettings().map.waypoint,
                             reachability);
}

class WaypointListPersistentWidget final : public WaypointListWidget {
  bool allow_navigation, allow_editing;

public:
  WaypointListPersistentWidget(WidgetDialog &_dialog, const Waypoints &_waypoints,
                               GeoPoint _location, Angle heading,
                               bool _allow_navigation, bool _allow_editing) noexcept
    :WaypointListWidget(_dialog, _waypoints, _location, heading, std::nullopt,
                        {}, nullptr, nullptr),
     allow_navigation(_allow_navigation), allow_editing(_allow_editing) {}

  void OpenDetails() override {
    if (auto w = GetCursorWaypoint();
        w != nullptr &&
        ShowWaypointDetailsDialog(data_components != nullptr
                                  ? data_components->waypoints.get() : nullptr,
                                  w, allow_navigation, allow_editing))
      Finish();
  }

  void ActivateWaypoint() noexcept override {
    try {
      OpenDetails();
    } catch (...) {
    }
  }
};

class WaypointListButtons final : public RowFormWidget {
  WidgetDialog &dialog;
  WaypointListWidget &list;

public:
  WaypointListButtons(const DialogLook &look, WidgetDialog &_dialog,
                      WaypointListWidget &_list) noexcept
    :RowFormWidget(look), dialog(_dialog), list(_list) {}

  void Prepare(ContainerWindow &, const PixelRect &) override {
    AddButton(TranslateText("Details"), [this]{ list.OpenDetails(); });
    AddButton(TranslateText("Close"), [this]{ dialog.SetModalResult(RESULT_CANCEL); });
  }

  bool KeyPress(unsigned key_code) noexcept override {
    if (key_code == SDLK_F1) {
      list.OpenDetails();
      return true;
    }
    return RowFormWidget::KeyPress(key_code);
  }
};

/* builds the layout around @p list and runs the dialog */
int
RunListDialog(WidgetDialog &dialog, const Waypoints &waypoints,
              std::unique_ptr<WaypointListWidget> list)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  WaypointListWidget &list_ref = *list;
  auto filter = std::make_unique<WaypointFilterWidget>(look, list_ref, waypoints);
  list_ref.SetFilterWidget(*filter);
  auto buttons = std::make_unique<WaypointListButtons>(look, dialog, list_ref);

  dialog.SetWidget(std::make_unique<TwoWidgets>(
    std::make_unique<TwoWidgets>(std::move(filter), std::move(buttons), true),
    std::move(list), false));
  return dialog.ShowModal();
}

} // namespace

WaypointPtr
ShowWaypointListDialog(const Waypoints &waypoints, const GeoPoint &location,
                       const OrderedTask *task, unsigned target_index,
                       std::optional<unsigned> type_preset,
                       bool show_task_points, const char *extra_text,
                       bool *extra_chosen)
{
  WaypointListOptions options;
  options.task = task;
  options.target_index = target_index;
  options.type_preset = type_preset;
  if (task != nullptr && show_task_points)
    for (unsigned i = 0; i < task->TaskSize(); ++i)
      options.task_points.push_back(task->GetPoint(i)->GetWaypointPtr());
  options.extra_text = extra_text;
  options.extra_chosen = extra_chosen;
  return ShowWaypointListDialog(waypoints, location, std::move(options));
}

WaypointPtr
ShowWaypointListDialog(const Waypoints &waypoints, const GeoPoint &location,
                       WaypointListOptions options)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return nullptr;

  const auto type_preset = options.type_preset;

  /* a plain pick leaves the browser's filter as it was */
  WaypointFilter &filter = GetWaypointFilter();
  const WaypointFilter saved = filter;
  filter = WaypointFilter{};
  if (type_preset) {
    if (*type_preset == WTF_LAST_USED)
      filter.recently_used = true;
    else if (*type_preset >= WAYPOINT_FILE_CHOICE_BASE) {
      filter.type = WTF_FILE;
      filter.file = int(*type_preset - WAYPOINT_FILE_CHOICE_BASE);
    } else
      filter.type = uint8_t(*type_preset);
  }

  std::optional<WaypointFilterTask> fai;
  if (options.task != nullptr)
    fai = WaypointFilterTask::From(*options.task, options.target_index);

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, *parent, look,
                      type_preset && *type_preset == WTF_LAST_USED
                      ? TranslateText("Recently used waypoints")
                      : TranslateText("Select Waypoint"));

  auto list = std::make_unique<WaypointListWidget>(
    dialog, waypoints, location, GetUIBlackboard().Basic().track,
    std::move(fai), std::move(options.task_points), options.extra_text,
    options.extra_chosen);
  list->SetPreselected(options.preselected);
  WaypointListWidget &list_ref = *list;

  WaypointPtr result;
  try {
    if (RunListDialog(dialog, waypoints, std::move(list)) == RESULT_OK)
      result = list_ref.GetChosen();
  } catch (...) {
    filter = saved;
    throw;
  }
  filter = saved;
  return result;
}

void
ShowPersistentWaypointListDialog(const GeoPoint &location,
                                 bool allow_navigation, bool allow_editing)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr || data_components == nullptr ||
      data_components->waypoints == nullptr ||
      data_components->waypoints->IsEmpty())
    return;

  GetWaypointFilter().name.clear();

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, *parent, look,
                      TranslateText("Select Waypoint"));
  RunListDialog(dialog, *data_components->waypoints,
                std::make_unique<WaypointListPersistentWidget>(
                  dialog, *data_components->waypoints, location,
                  GetUIBlackboard().Basic().track,
                  allow_navigation, allow_editing));
}
