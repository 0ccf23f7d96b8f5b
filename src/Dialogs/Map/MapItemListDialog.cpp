#include "MapItemListDialog.hpp"
#include "Dialogs/Config/ItemConfigPanels.hpp"
#include "Dialogs/Airspace/AirspaceDetailsDialog.hpp"
#include "Dialogs/Common/AirspaceRow.hpp"
#include "Dialogs/Flight/StatusDialog.hpp"
#include "Dialogs/Task/TargetDialog.hpp"
#include "Dialogs/Traffic/TrafficDetailsDialog.hpp"
#include "Dialogs/Waypoint/WaypointDetailsDialog.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapItemList.hpp"
#include "MovingMap/MapItemTexts.hpp"
#include "MovingMap/WaypointListRenderer.hpp"
#include "FlightData/Blackboard/DeviceBlackboard.hpp"
#include "FlightData/Blackboard/UIBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Hooks.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/MainWindow.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/Look.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

bool
MapItemHasDetails(const MapItem &item) noexcept
{
  return item.type != MapItem::ARRIVAL_ALTITUDE &&
    item.type != MapItem::THERMAL;
}

namespace {

bool
CanGotoItem(const MapItem &item, bool have_task_manager) noexcept
{
  return have_task_manager &&
    (item.type == MapItem::LOCATION || item.type == MapItem::WAYPOINT);
}

ProtectedTaskManager *
GetTaskManager() noexcept
{
  return backend_components != nullptr
    ? backend_components->protected_task_manager.get()
    : nullptr;
}

Waypoints *
GetWaypoints() noexcept
{
  return data_components != nullptr ? data_components->waypoints.get()
                                    : nullptr;
}

/* the elevation of a temporary point at the item's location */
std::optional<double>
GotoElevation(const LocationMapItem &item) noexcept
{
  if (item.elevation > -10000)
    return item.elevation;
  if (data_components != nullptr && data_components->terrain != nullptr) {
    const auto h = data_components->terrain->GetTerrainHeight(item.location);
    if (!h.IsInvalid() && h.GetValue() >= -29999)
      return double(h.GetValue());
  }
  return std::nullopt;
}

/* places "(goto)" at the location with the other threads suspended */
WaypointPtr
PlaceGotoPoint(Waypoints &waypoints, const LocationMapItem &item)
{
  const std::optional<double> elevation = GotoElevation(item);
  const ScopeSuspendAllThreads suspend;
  waypoints.PlaceTemporaryPoint(item.location, elevation, "(goto)");
  return waypoints.LookupName("(goto)");
}

class MapItemListWidget final : public ListWidget {
  const MapItemList &list;
  TwoTextRowsRenderer row_renderer;

  WidgetDialog *dialog = nullptr;
  ProtectedAirspaceWarningManager *warnings = nullptr;

  Button *details_button = nullptr, *goto_button = nullptr,
    *jump_button = nullptr, *ack_day_button = nullptr,
    *enable_button = nullptr, *set_clearance_button = nullptr,
    *revoke_clearance_button = nullptr;

public:
  explicit MapItemListWidget(const MapItemList &_list) noexcept
    :list(_list) {}

  void CreateButtons(WidgetDialog &_dialog,
                     ProtectedAirspaceWarningManager *_warnings);

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;

  void OnCursorMoved(unsigned) noexcept override { UpdateButtons(); }

  bool CanActivateItem(unsigned index) const noexcept override {
    return index < list.size() && MapItemHasDetails(list[index]);
  }

  void OnActivateItem(unsigned) noexcept override { OnDetails(); }

  const MapItemList &GetItems() const noexcept { return list; }

private:
  const MapItem *Current() const noexcept {
    if (!IsDefined())
      return list.empty() ? nullptr : &list[0];
    const unsigned i = GetList().GetCursorIndex();
    return i < list.size() ? &list[i] : nullptr;
  }

  void UpdateButtons() noexcept;
  void OnDetails() noexcept;
  void OnGoto() noexcept;
  void OnSimulatorJump() noexcept;
  void OnAckDay(bool set) noexcept;
  void OnClearance(bool set) noexcept;
};

void
MapItemListWidget::CreateButtons(WidgetDialog &_dialog,
                                 ProtectedAirspaceWarningManager *_warnings)
{
  dialog = &_dialog;
  warnings = _warnings;

  details_button = &dialog->AddButton(TranslateText("Details"),
                                      [this] { OnDetails(); });
  goto_button = &dialog->AddButton(TranslateText("GoTo"),
                                   [this] { OnGoto(); });
  if (is_simulator_mode())
    jump_button = &dialog->AddButton(TranslateTextInContext("Button",
                                                            "Sim: Jump to"),
                                     [this] { OnSimulatorJump(); });
  ack_day_button = &dialog->AddButton(TranslateText("Ack Day"),
                                      [this] { OnAckDay(true); });
  enable_button = &dialog->AddButton(TranslateText("Enable"),
                                     [this] { OnAckDay(false); });
  set_clearance_button = &dialog->AddButton(TranslateText("Set Clearance"),
                                            [this] { OnClearance(true); });
  revoke_clearance_button =
    &dialog->AddButton(TranslateText("Revoke Clearance"),
                       [this] { OnClearance(false); });
  dialog->AddButton(TranslateText("Settings"),
                    [] { ShowMapItemListSettingsDialog(); });
  dialog->AddButton(TranslateText("Close"), 3);
}

void
MapItemListWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  CreateList(parent, look, rc,
             row_renderer.CalculateLayout(look.text_font, look.small_font))
    .SetLength(list.size());
  UpdateButtons();
  GetList().SetCursorIndex(GetMapItemListStartIndex(list,
                                                    GetTaskManager() != nullptr));
  UpdateButtons();
}

void
MapItemListWidget::UpdateButtons() noexcept
{
  if (details_button == nullptr)
    return;

  const MapItemButtonStates s =
    GetMapItemButtonStates(Current(), GetTaskManager() != nullptr,
                           is_simulator_mode(), warnings);
  details_button->SetEnabled(s.details);
  goto_button->SetEnabled(s.go_to);
  if (jump_button != nullptr)
    jump_button->SetEnabled(s.jump);
  ack_day_button->SetEnabled(s.ack_day);
  enable_button->SetEnabled(s.enable);
  set_clearance_button->SetEnabled(s.set_clearance);
  revoke_clearance_button->SetEnabled(s.revoke_clearance);
}

void
MapItemListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                               unsigned index) noexcept
{
  if (index >= list.size())
    return;

  const MapItem &item = list[index];
  const UIBlackboard &blackboard = GetUIBlackboard();
  const MapSettings &map_settings = blackboard.GetUISettings().map;
  const MainWindow *main = GetMainWindow();
  const Look *look = main != nullptr ? main->GetLook() : nullptr;

  if (item.type == MapItem::AIRSPACE && warnings != nullptr) {
    const auto &airspace = *static_cast<const AirspaceMapItem &>(item).airspace;
    const ProtectedAirspaceWarningManager::Lease lease{*warnings};
    if (lease->HasClearance(airspace))
      canvas.SetTextColor(Color(0, 128, 0));
    else if (lease->IsDayAcknowledged(airspace))
      canvas.SetTextColor(Color(128, 128, 128));
  }

  const int h = rc.GetHeight();
  PixelRect text_rc = rc;
  text_rc.left += h;

  MapItemRowTexts texts;
  switch (item.type) {
  case MapItem::LOCATION:
    texts = GetLocationRowTexts(static_cast<const LocationMapItem &>(item));
    text_rc = rc;
    break;

  case MapItem::ARRIVAL_ALTITUDE:
    texts = GetArrivalAltitudeRowTexts(static_cast<const ArrivalAltitudeMapItem &>(item));
    break;

  case MapItem::SELF: {
    texts.first = TranslateText("Your Position");
    char buffer[64];
    if (FormatUserGeoPoint(static_cast<const SelfMapItem &>(item).location,
                           buffer, sizeof(buffer)) != nullptr)
      texts.second = buffer;
    break;
  }

  case MapItem::TASK_OZ: {
    const auto &oz = static_cast<const TaskOZMapItem &>(item);
    const char *name = oz.waypoint != nullptr ? oz.waypoint->name.c_str() : "";
    switch (oz.point_type) {
    case TaskPointType::Start:
      texts.first = std::string("S: ") + name;
      break;
    case TaskPointType::Finish:
      texts.first = std::string("F: ") + name;
      break;
    case TaskPointType::Aat:
      texts.first = "A" + std::to_string(oz.index) + ": " + name;
      break;
    default:
      texts.first = "T" + std::to_string(oz.index) + ": " + name;
      break;
    }
    break;
  }

  case MapItem::AIRSPACE:
    if (look != nullptr) {
      DrawAirspaceRow(canvas, rc,
                      *static_cast<const AirspaceMapItem &>(item).airspace,
                      row_renderer, map_settings.airspace,
                      look->map.airspace);
      goto separator;
    }
    texts.first = GetAirspaceRowName(*static_cast<const AirspaceMapItem &>(item).airspace);
    break;

  case MapItem::THERMAL:
    texts = GetThermalRowTexts(static_cast<const ThermalMapItem &>(item).thermal,
                               blackboard.Basic().time_available.IsValid()
                               ? std::fmod(blackboard.Basic().time, 86400.)
                               : 0.,
                               blackboard.GetComputerSettings().GetUTCOffset());
    break;

  case MapItem::WAYPOINT:
    if (look != nullptr) {
      const auto &w = static_cast<const WaypointMapItem &>(item);
      WaypointListRenderer::Draw(canvas, rc, *w.waypoint, nullptr,
                                 row_renderer, look->map.waypoint,
                                 map_settings.waypoint,
                                 WaypointReachability(w.reachability));
      goto separator;
    }
    texts.first = static_cast<const WaypointMapItem &>(item).waypoint->name;
    break;

  case MapItem::TRAFFIC: {
    char id[16];
    snprintf(id, sizeof(id), "%06X", static_cast<const TrafficMapItem &>(item).id);
    texts.first = TranslateText("Traffic");
    texts.second = id;
    break;
  }

  default:
    break;
  }

  row_renderer.DrawFirstRow(canvas, text_rc, texts.first);
  if (!texts.second.empty())
    row_renderer.DrawSecondRow(canvas, text_rc, texts.second);

separator:
  const bool arrival_row = map_settings.item_list.add_arrival_altitude;
  if ((arrival_row && item.type == MapItem::ARRIVAL_ALTITUDE) ||
      (!arrival_row && item.type == MapItem::LOCATION)) {
    canvas.SelectBlackPen();
    canvas.DrawLine({rc.left, rc.bottom - 1}, {rc.right, rc.bottom - 1});
  }
}

void
MapItemListWidget::OnDetails() noexcept
{
  const MapItem *item = Current();
  if (item == nullptr || dialog == nullptr || !MapItemHasDetails(*item))
    return;

  try {
    bool close = false;
    switch (item->type) {
    case MapItem::LOCATION:
      if (Waypoints *waypoints = GetWaypoints()) {
        WaypointPtr w = PlaceGotoPoint(*waypoints,
                                       static_cast<const LocationMapItem &>(*item));
        close = w != nullptr &&
          ShowWaypointDetailsDialog(waypoints, std::move(w), true, true);
      }
      break;

    case MapItem::SELF:
      dlgStatusShowModal(0);
      close = true;
      break;

    case MapItem::TASK_OZ:
      ShowTargetDialog(static_cast<const TaskOZMapItem &>(*item).index);
      break;

    case MapItem::AIRSPACE:
      close = dlgAirspaceDetailsModal(static_cast<const AirspaceMapItem &>(*item).airspace,
                                      warnings, true);
      break;

    case MapItem::WAYPOINT:
      close = ShowWaypointDetailsDialog(GetWaypoints(),
                                        static_cast<const WaypointMapItem &>(*item).waypoint,
                                        true, true);
      break;

    case MapItem::TRAFFIC:
      close = ShowTrafficDetailsDialog(FlarmId(static_cast<const TrafficMapItem &>(*item).id));
      break;

    default:
      break;
    }

    if (close) {
      dialog->SetModalResult(2);
      return;
    }
  } catch (...) {
    LogError(std::current_exception());
  }

  UpdateButtons();
  GetList().Invalidate();
}

void
MapItemListWidget::OnGoto() noexcept
{
  const MapItem *item = Current();
  ProtectedTaskManager *task = GetTaskManager();
  Waypoints *waypoints = GetWaypoints();
  if (item == nullptr || task == nullptr || waypoints == nullptr)
    return;

  try {
    WaypointPtr target;
    if (item->type == MapItem::WAYPOINT) {
      {
        const ScopeSuspendAllThreads suspend;
        waypoints->RemoveGotoPoint();
      }
      target = static_cast<const WaypointMapItem &>(*item).waypoint;
    } else if (item->type == MapItem::LOCATION) {
      target = PlaceGotoPoint(*waypoints,
                              static_cast<const LocationMapItem &>(*item));
      if (target == nullptr)
        return;
    } else
      return;

    task->DoGoto(std::move(target));
  } catch (...) {
    LogError(std::current_exception());
    return;
  }

  dialog->SetModalResult(3);
}

void
MapItemListWidget::OnSimulatorJump() noexcept
{
  const MapItem *item = Current();
  if (item == nullptr || !is_simulator_mode())
    return;

  GeoPoint location;
  if (item->type == MapItem::LOCATION)
    location = static_cast<const LocationMapItem &>(*item).location;
  else if (item->type == MapItem::WAYPOINT)
    location = static_cast<const WaypointMapItem &>(*item).waypoint->location;
  else
    return;

  try {
    SimulatorJumpTo(location);
  } catch (...) {
    LogError(std::current_exception());
    return;
  }
  dialog->SetModalResult(3);
}

void
MapItemListWidget::OnAckDay(bool set) noexcept
{
  const char *const what = set
    ? "Failed to acknowledge airspace warning for day"
    : "Failed to re-enable airspace warning for day";
  const char *const status = set
    ? "Failed to acknowledge airspace warning for day"
    : "Failed to re-enable airspace warning";

  const MapItem *item = Current();
  if (item == nullptr || item->type != MapItem::AIRSPACE) {
    LogFormat("{}: invalid map item selection", what);
    return;
  }

  if (backend_components == nullptr) {
    LogFormat("{}: missing backend components", what);
    AddStatusMessage(TranslateText(status));
    return;
  }

  if (warnings == nullptr) {
    LogFormat("{}: missing warning manager", what);
    AddStatusMessage(TranslateText(status));
    return;
  }

  try {
    warnings->AcknowledgeDay(static_cast<const AirspaceMapItem &>(*item).airspace,
                             set);
  } catch (const std::exception &e) {
    LogFormat("{}: {}", what, e.what());
    AddStatusMessage(TranslateText(status));
    return;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), what);
    AddStatusMessage(TranslateText(status));
    return;
  }

  UpdateButtons();
  GetList().Invalidate();
}

void
MapItemListWidget::OnClearance(bool set) noexcept
{
  const MapItem *item = Current();
  if (item == nullptr || item->type != MapItem::AIRSPACE ||
      backend_components == nullptr)
    return;

  if (warnings == nullptr) {
    LogFormat("Failed to update airspace clearance: missing warning manager");
    AddStatusMessage(TranslateText("Failed to update airspace clearance"));
    return;
  }

  if (SetAirspaceClearance(*warnings,
                           static_cast<const AirspaceMapItem &>(*item).airspace,
                           set))
    UpdateButtons();
  GetList().Invalidate();
}

} // namespace

MapItemButtonStates
GetMapItemButtonStates(const MapItem *item, bool have_task_manager,
                       bool simulator,
                       const ProtectedAirspaceWarningManager *warnings)
{
  MapItemButtonStates s;
  if (item == nullptr)
    return s;

  s.details = MapItemHasDetails(*item);
  s.go_to = CanGotoItem(*item, have_task_manager);
  s.jump = simulator &&
    (item->type == MapItem::WAYPOINT || item->type == MapItem::LOCATION);

  if (item->type == MapItem::AIRSPACE && warnings != nullptr) {
    const AbstractAirspace &airspace =
      *static_cast<const AirspaceMapItem &>(*item).airspace;
    const ProtectedAirspaceWarningManager::Lease lease{*warnings};
    const bool ack_day = lease->IsDayAcknowledged(airspace);
    const bool clearance = lease->HasClearance(airspace);
    s.ack_day = !ack_day;
    s.enable = ack_day;
    s.set_clearance = !clearance && lease->IsClassWarningEnabled(airspace);
    s.revoke_clearance = clearance;
  }
  return s;
}

unsigned
GetMapItemListStartIndex(const MapItemList &list,
                         bool have_task_manager) noexcept
{
  for (unsigned i = 0; i < list.size(); ++i)
    if (list[i].type == MapItem::WAYPOINT)
      return i;
  for (unsigned i = 0; i < list.size(); ++i)
    if (MapItemHasDetails(list[i]) || CanGotoItem(list[i], have_task_manager))
      return i;
  return 0;
}

const MapItemList *
GetMapItemListDialogItems(const WidgetDialog &dialog) noexcept
{
  const auto *w = dynamic_cast<const MapItemListWidget *>(&dialog.GetWidget());
  return w != nullptr ? &w->GetItems() : nullptr;
}

int
ShowMapItemListDialog(const MapItemList &list)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return 3;

  TWidgetDialog<MapItemListWidget> dialog(WidgetDialog::Full{}, *parent,
                                          UIGlobals::GetDialogLook(),
                                          TranslateText("Map elements at this location"));
  dialog.SetWidget(std::make_unique<MapItemListWidget>(list));
  dialog.GetWidget().CreateButtons(dialog, GetAirspaceWarnings());
  dialog.GetButtonPanel().StartSelection(0);
  return dialog.ShowModal();
}

void
InstallMapItemDialogs() noexcept
{
  map_show_item_list.Install([](const MapItemList &list) {
    ShowMapItemListDialog(list);
  });

  /* the input event passes the point as "LATITUDE LONGITUDE" degrees */
  InputEvents::InstallEventSeam("NearestMapItems", [](std::string_view text) {
    if (const auto location = ParseMapItemLocation(text))
      if (GlueMapWindow *map = GetMapWindow())
        map->ShowMapItems(*location, true, false);
  });
}

std::optional<GeoPoint>
ParseMapItemLocation(std::string_view text) noexcept
{
  double latitude, longitude;
  const char *p = text.data(), *const end = p + text.size();
  auto r = std::from_chars(p, end, latitude);
  if (r.ec != std::errc{} || r.ptr == end || *r.ptr != ' ')
    return std::nullopt;
  r = std::from_chars(r.ptr + 1, end, longitude);
  if (r.ec != std::errc{} || r.ptr != end ||
      !(latitude >= -90 && latitude <= 90) ||
      !(longitude >= -180 && longitude <= 180))
    return std::nullopt;
  return GeoPoint::FromDegrees(longitude, latitude);
}
