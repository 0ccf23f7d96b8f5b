#include "MapItemListDialog.hpp"
#include "Dialogs/Config/ItemConfigPanels.hpp"
#include "Dialogs/Airspace/AirspaceDetailsDialog.hpp"
#include "DialogsCommon/AirspaceRow.hpp"
#include "DialogsCommon/AirspaceStatusLabel.hpp"
#include "DialogsCommon/TaskTexts.hpp"
#include "Dialogs/Traffic/TrafficTexts.hpp"
#include "Dialogs/Flight/StatusDialog.hpp"
#include "Dialogs/Task/TargetDialog.hpp"
#include "Dialogs/Traffic/TrafficDetailsDialog.hpp"
#include "Dialogs/Waypoint/WaypointDetailsDialog.hpp"
#include "MovingMap/AircraftRenderer.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapDecorations.hpp"
#include "MovingMap/MapItemList.hpp"
#include "MovingMap/MapItemTexts.hpp"
#include "MovingMap/TaskRenderer.hpp"
#include "MovingMap/WaypointListRenderer.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/MainWindow.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Look/Look.hpp"
#include "Weather/NOAA/NOAAListWidget.hpp"
#include "Weather/NOAA/NOAAMap.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "FlightData/FLARM/FlarmTraffic.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

#include <algorithm>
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

/* the arrival triangle, up when reachable, in the final-glide colours */
void
DrawArrivalIcon(Canvas &canvas, const PixelRect &square, bool reachable,
                const FinalGlideBarLook &look) noexcept
{
  const PixelPoint c{(square.left + square.right) / 2,
                     (square.top + square.bottom) / 2};
  const int side = square.GetHeight();
  const int flip = reachable ? -1 : 1;
  PixelPoint triangle[3] = {{-7, -3}, {0, 4}, {7, -3}};
  for (PixelPoint &p : triangle)
    p = {c.x + p.x * side / 16, c.y + flip * p.y * side / 16};
  canvas.Select(reachable ? look.pen_above : look.pen_below);
  canvas.Select(reachable ? look.brush_above : look.brush_below);
  canvas.DrawPolygon(triangle, 3);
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
  const DialogLook &dialog_look = UIGlobals::GetDialogLook();

  PixelRect row = rc;
  unsigned code = 0;
  if (item.type == MapItem::AIRSPACE && warnings != nullptr) {
    const auto &airspace = *static_cast<const AirspaceMapItem &>(item).airspace;
    const ProtectedAirspaceWarningManager::Lease lease{*warnings};
    if (const AirspaceWarning *w = lease->FindWarning(airspace))
      code = GetAirspaceWarningStatusKind(*w);
    if (lease->HasClearance(airspace)) {
      /* a selected row's white text stays readable on its highlight */
      if (dialog_look.dark_mode || canvas.GetTextColor() != COLOR_WHITE)
        canvas.SetTextColor(Color(0, 128, 0));
      if ((code & 0xff) == 0)
        code = AIRSPACE_STATUS_CLEARED;
    } else if (lease->IsDayAcknowledged(airspace))
      canvas.SetTextColor(Color(128, 128, 128));
  }

  if (code != 0) {
    const unsigned w = AirspaceWarningIndicator::GetWidth(dialog_look.small_font);
    const unsigned margin = 80 * std::max(Layout::scale_1024, 1024u) / 1024;
    if (int(w + margin) < rc.GetWidth()) {
      row.right -= int(w);
      /* the indicator writes in black; the row keeps its own colour */
      const Color text_color = canvas.GetTextColor();
      AirspaceWarningIndicator::Draw(canvas, dialog_look.small_font,
                                     {row.right, rc.top, rc.right, rc.bottom},
                                     code);
      canvas.SetTextColor(text_color);
    }
  }

  const int h = row.GetHeight();
  const int p = int(Layout::GetTextPadding());
  const PixelRect square{row.left + p, row.top + p, row.left + h - p,
                         row.bottom - p};
  const PixelPoint center{(square.left + square.right) / 2,
                          (square.top + square.bottom) / 2};
  const bool icon_fits = 2 * p < h;
  PixelRect text_rc = row;
  text_rc.left += h;

  MapItemRowTexts texts;
  switch (item.type) {
  case MapItem::LOCATION:
    texts = GetLocationRowTexts(static_cast<const LocationMapItem &>(item));
    text_rc = row;
    break;

  case MapItem::ARRIVAL_ALTITUDE: {
    const auto &arrival = static_cast<const ArrivalAltitudeMapItem &>(item);
    if (look != nullptr && icon_fits)
      DrawArrivalIcon(canvas, square, IsArrivalReachable(arrival),
                      look->final_glide_bar);
    texts = GetArrivalAltitudeRowTexts(arrival);
    break;
  }

  case MapItem::SELF: {
    const auto &self = static_cast<const SelfMapItem &>(item);
    if (look != nullptr && icon_fits)
      DrawSimpleAircraft(canvas, look->map.aircraft, self.bearing, center,
                         false);
    texts.first = TranslateText("Your Position");
    char buffer[64];
    if (FormatUserGeoPoint(self.location, buffer, sizeof(buffer)) != nullptr)
      texts.second = buffer;
    break;
  }

  case MapItem::TASK_OZ: {
    const auto &oz = static_cast<const TaskOZMapItem &>(item);
    if (look != nullptr && icon_fits && oz.oz != nullptr)
      DrawOZPreview(canvas, *oz.oz, center, unsigned(h / 2 - p),
                    look->map.task, look->map.airspace);
    texts = GetTaskOZRowTexts(oz);
    break;
  }

  case MapItem::AIRSPACE:
    if (look != nullptr) {
      DrawAirspaceRow(canvas, row,
                      *static_cast<const AirspaceMapItem &>(item).airspace,
                      row_renderer, map_settings.airspace,
                      look->map.airspace);
      goto separator;
    }
    texts.first = GetAirspaceRowName(*static_cast<const AirspaceMapItem &>(item).airspace);
    break;

  case MapItem::THERMAL:
    if (look != nullptr && icon_fits)
      look->map.thermal_source_icon.Draw(canvas, center);
    texts = GetThermalRowTexts(static_cast<const ThermalMapItem &>(item).thermal,
                               blackboard.Basic().time_available.IsValid()
                               ? std::fmod(blackboard.Basic().time, 86400.)
                               : 0.,
                               blackboard.GetComputerSettings().GetUTCOffset());
    break;

  case MapItem::WAYPOINT:
    if (look != nullptr) {
      const auto &w = static_cast<const WaypointMapItem &>(item);
      WaypointListRenderer::Draw(canvas, row, *w.waypoint, nullptr,
                                 row_renderer, look->map.waypoint,
                                 map_settings.waypoint,
                                 WaypointReachability(w.reachability));
      goto separator;
    }
    texts.first = static_cast<const WaypointMapItem &>(item).waypoint->name;
    break;

  case MapItem::TRAFFIC: {
    const auto &t = static_cast<const TrafficMapItem &>(item);
    const FlarmId id(t.id);
    const FlarmTraffic *record = blackboard.Basic().flarm.traffic.FindTraffic(id);
    if (record != nullptr && look != nullptr && icon_fits)
      DrawTrafficArrow(canvas, look->traffic, false, *record,
                       Angle::Radians(record->track / 4096.), t.color, center,
                       ComputeIconPenWidths(unsigned(square.GetHeight())));
    texts = GetTrafficRowTexts(id, FlarmDetails::LookupRecord(id), record);
    break;
  }

  case MapItem::OVERLAY: {
    const auto &overlay = static_cast<const OverlayMapItem &>(item);
    texts.first = overlay.label;
    texts.second = overlay.info;
    text_rc = row;
    break;
  }

  case MapItem::WEATHER: {
    const auto &weather = static_cast<const WeatherStationMapItem &>(item);
    NOAAStore *store = GetNOAAStore();
    const NOAAStore::Item *station = store != nullptr
      ? store->Find(weather.station) : nullptr;
    if (station == nullptr)
      break;
    if (look != nullptr && icon_fits)
      look->map.weather_station_icon.Draw(canvas, center);
    DrawNOAAStationRow(canvas, text_rc, *station, row_renderer);
    goto separator;
  }

  case MapItem::RASP: {
    const auto &rasp = static_cast<const RaspMapItem &>(item);
    texts.first = rasp.label;
    text_rc = row;
    if (const std::string value = FormatRaspValue(rasp.value.value,
                                                  rasp.value.group,
                                                  rasp.value.valid);
        !value.empty())
      text_rc.right = row_renderer.DrawRightFirstRow(canvas, text_rc, value);
    break;
  }

  default:
    break;
  }

  row_renderer.DrawFirstRow(canvas, text_rc, texts.first);
  if (!texts.second.empty())
    row_renderer.DrawSecondRow(canvas, text_rc, texts.second);

separator:
  if (IsMapItemSeparatorRow(item, map_settings.item_list.add_arrival_altitude)) {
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

    /* the weather dialog on its tab */
    case MapItem::OVERLAY:
      InputEvents::RunEventSeam("Weather", "edl");
      break;

    case MapItem::RASP:
      InputEvents::RunEventSeam("Weather", "rasp");
      break;

    case MapItem::WEATHER:
      if (NOAAStore *store = GetNOAAStore())
        if (NOAAStore::Item *station =
            store->Find(static_cast<const WeatherStationMapItem &>(*item).station))
          /* a station removed there must leave this list at once */
          close = ShowNOAADetails(*store, *station);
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
    ? N_("Failed to acknowledge airspace warning for day")
    : N_("Failed to re-enable airspace warning");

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

bool
IsMapItemSeparatorRow(const MapItem &item, bool add_arrival_altitude) noexcept
{
  return item.type == (add_arrival_altitude ? MapItem::ARRIVAL_ALTITUDE
                                            : MapItem::LOCATION);
}

MapItemRowTexts
GetTaskOZRowTexts(const TaskOZMapItem &item)
{
  MapItemRowTexts texts;
  texts.first = FormatTaskPointLabel(item.point_type,
                                     item.waypoint != nullptr
                                     ? std::string_view(item.waypoint->name)
                                     : std::string_view(),
                                     unsigned(item.index));
  if (item.oz != nullptr)
    texts.second = FormatZoneDescription(*item.oz);
  return texts;
}

namespace {

void
AppendAltitudeAndVario(std::string &s, const FlarmTraffic &r)
{
  char buffer[32];
  if (r.altitude_available) {
    FormatUserAltitude(r.altitude, buffer);
    s += fmt::format(", {}: {}", TranslateText("Altitude"), buffer);
  }
  if (r.climb_rate_received) {
    FormatUserVerticalSpeed(r.climb_rate, buffer);
    s += fmt::format(", {}: {}", TranslateText("Vario"), buffer);
  }
}

} // namespace

MapItemRowTexts
GetTrafficRowTexts(FlarmId id, const FlarmDetailsRecord &details,
                   const FlarmTraffic *record)
{
  MapItemRowTexts texts;

  if (record != nullptr && record->IsOnline()) {
    const int user_id = GetOnlineTrafficLookups().get_pilot_id(id);
    texts.first = FormatOnlineTrafficName(user_id, id, details,
                                          record->name.c_str());
    if (texts.first.empty())
      texts.first = id.Format().c_str();
    texts.second = TranslateText(GetTrafficSourceName(record->source));
    AppendAltitudeAndVario(texts.second, *record);
    return texts;
  }

  if (!details.registration.empty())
    texts.first = details.registration;
  else if (!details.callsign.empty())
    texts.first = details.callsign;
  else if (record != nullptr && !record->name.empty())
    texts.first = record->name.c_str();
  else
    texts.first = TranslateText("Traffic");
  if (!details.plane_type.empty() && details.plane_type != texts.first)
    texts.first += ", " + details.plane_type;

  if (!details.pilot.empty())
    texts.second = details.pilot;
  else if (record != nullptr)
    texts.second = TranslateText(GetFlarmAircraftTypeName(record->type));
  else
    texts.second = TranslateText("Unknown");

  if (record != nullptr) {
    if (const char *source = GetTrafficSourceName(record->source);
        std::string_view(source) != "Unknown")
      texts.second += fmt::format(" [{}]", TranslateText(source));
    AppendAltitudeAndVario(texts.second, *record);
  }
  return texts;
}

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
