#include "Install.hpp"
#include "Foundation/OS/Translation.hpp"
#include "WaypointDetailsDialog.hpp"
#include "WaypointEditor.hpp"
#include "WaypointFilter.hpp"
#include "WaypointListDialog.hpp"
#include "Dialogs/Airspace/AirspaceDetailsDialog.hpp"
#include "Dialogs/Flight/AlternatesListDialog.hpp"
#include "Dialogs/Task/TaskPopups.hpp"
#include "Dialogs/Task/TargetDialog.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Geodata/Waypoint/UserWaypoints.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/EventHandlers.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <charconv>
#include <string_view>

namespace {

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

/* the InfoBoxes' waypoint and airspace dialogs */
class InfoBoxWaypointDialogs final : public InfoBoxDialogs::WaypointDialogs {
public:
  void ShowDetails(const WaypointPtr &waypoint) override {
    ShowWaypointDetailsDialog(GetWaypoints(), waypoint, false, false);
  }

  InfoBoxDialogs::WaypointChoice Select(const GeoPoint &location,
                                        std::span<const WaypointPtr> offered,
                                        int preselected, bool resume) override {
    Waypoints *waypoints = GetWaypoints();
    if (waypoints == nullptr)
      return {};

    WaypointListOptions options;
    options.task_points.assign(offered.begin(), offered.end());
    options.preselected = preselected;
    bool resume_chosen = false;
    if (resume) {
      options.extra_text = TranslateText("Resume auto tracking");
      options.extra_chosen = &resume_chosen;
    }
    auto w = ShowWaypointListDialog(*waypoints, location, std::move(options));
    if (resume_chosen)
      return {InfoBoxDialogs::WaypointChoice::Kind::RESUME_AUTO, nullptr};
    if (w == nullptr)
      return {};
    return InfoBoxDialogs::WaypointChoice::Waypoint(std::move(w));
  }

  void ShowAlternates(unsigned slot) override {
    ShowAlternatesListDialog(GetWaypoints(), slot);
  }

  void ShowAirspaceDetails(const ConstAirspacePtr &airspace) override {
    ShowAirspaceDetailsDialog(airspace, GetAirspaceWarnings());
  }
};

std::optional<unsigned>
GotoPreset(std::string_view argument) noexcept
{
  if (argument == "recent" || argument == "last_used")
    return WTF_LAST_USED;
  if (argument == "airport")
    return WTF_AIRPORT;
  if (argument == "landable")
    return WTF_LANDABLE;
  if (argument == "turnpoint")
    return WTF_TURNPOINT;
  if (argument == "start")
    return WTF_START;
  if (argument == "finish")
    return WTF_FINISH;
  return std::nullopt;
}

void
OnGotoLookup(std::string_view argument)
{
  Waypoints *waypoints = GetWaypoints();
  if (waypoints == nullptr)
    return;
  if (auto w = ShowWaypointListDialog(*waypoints, GetAircraftLocation(), nullptr, 0,
                                      GotoPreset(argument)))
    InputEvents::GotoChosenWaypoint(std::move(w));
}

void
OnWaypointDetails(std::string_view argument)
{
  if (argument == "current") {
    if (backend_components == nullptr || !backend_components->protected_task_manager)
      return;
    ShowWaypointDetailsDialog(GetWaypoints(),
                              backend_components->protected_task_manager->GetActiveWaypoint(),
                              false, false);
  } else if (argument == "select")
    ShowPersistentWaypointListDialog(GetAircraftLocation(), true, true);
}

void
OnNearestWaypointDetails(std::string_view argument)
{
  Waypoints *waypoints = GetWaypoints();
  unsigned id = 0;
  if (waypoints == nullptr ||
      std::from_chars(argument.data(), argument.data() + argument.size(), id).ec != std::errc{})
    return;
  ShowWaypointDetailsDialog(waypoints, waypoints->LookupId(id), true, true);
}

void
OnWaypointEditor(std::string_view)
{
  if (Waypoints *waypoints = GetWaypoints())
    ShowWaypointManagerDialog(*waypoints);
}

/* a new waypoint at the aircraft, added when the pilot names it */
void
OnAddWaypoint(std::string_view)
{
  Waypoints *waypoints = GetWaypoints();
  const MoreData &basic = GetUIBlackboard().Basic();
  if (waypoints == nullptr || !basic.location_available)
    return;

  Waypoint w(basic.location);
  w.origin = Waypoint::Origin::User;
  w.flags.turn_point = true;
  if (data_components->terrain) {
    const auto h = data_components->terrain->GetTerrainHeight(basic.location);
    if (!h.IsSpecial() && h.GetValue() >= -29999)
      w.SetElevation(h.GetValue(), ElevationSource::Terrain);
  }
  if (ShowWaypointEditor(w) && !w.name.empty())
    AppendUserWaypoint(*waypoints, std::move(w));
}

} // namespace

void
InstallWaypointDialogs() noexcept
{
  last_used_waypoints_add.Install(LastUsedWaypoints::Add);

  static InfoBoxWaypointDialogs infobox_dialogs;
  InfoBoxDialogs::SetWaypointDialogs(&infobox_dialogs);

  task_advance_monitor_check.Install(CheckTaskAdvancePopup);
  mat_task_monitor_check.Install(CheckMatTaskPopup);

  InputEvents::InstallEventSeam("GotoLookup", OnGotoLookup);
  InputEvents::InstallEventSeam("WaypointDetails", OnWaypointDetails);
  InputEvents::InstallEventSeam("WaypointImage", WaypointImageCommand);
  InputEvents::InstallEventSeam("NearestWaypointDetails", OnNearestWaypointDetails);
  InputEvents::InstallEventSeam("WaypointEditor", OnWaypointEditor);
  InputEvents::InstallEventSeam("AddWaypoint", OnAddWaypoint);
  InputEvents::InstallEventSeam("Setup Target", [](std::string_view) {
    ShowTargetDialog(-1);
  });
}
