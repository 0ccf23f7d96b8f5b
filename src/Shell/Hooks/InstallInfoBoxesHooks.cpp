#include "InstallHooks.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "InfoBoxes/AccessDialog.hpp"
#include "InfoBoxes/Arrange/InfoBoxOverlay.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/InfoBoxFactory.hpp"
#include "InfoBoxes/InfoBoxPicker.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/MainTimer.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Shell/UIState.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Look/Look.hpp"

#include <optional>

void
ShellHooks::InstallInfoBoxesHooks() noexcept
{
  /* the InfoBoxes read the UI settings and the page state */
  InfoBoxHooks::get_settings.Install([]() -> InfoBoxSettings & {
    return GetUISettings().info_boxes;
  });
  InfoBoxHooks::get_panel_in_effect.Install([] {
    return GetUIState().panel_index;
  });
  InfoBoxHooks::is_display_suppressed.Install([] {
    return GetUIState().screen_blanked;
  });
  InfoBoxHooks::get_profile.Install([]() -> ProfileMap * {
    return &Profile::GetMap();
  });
  InfoBoxHooks::get_ui_blackboard.Install([]() -> UIBlackboard & {
    return GetUIBlackboard();
  });
  InfoBoxHooks::get_computer_settings.Install([]() -> ComputerSettings & {
    return GetComputerSettings();
  });
  InfoBoxHooks::get_task_manager.Install([]() -> ProtectedTaskManager * {
    return backend_components != nullptr
      ? backend_components->protected_task_manager.get()
      : nullptr;
  });
  InfoBoxHooks::get_flight_statistics.Install([]() -> const FlightStatistics * {
    return backend_components != nullptr &&
      backend_components->glide_computer != nullptr
      ? &backend_components->glide_computer->GetFlightStatistics()
      : nullptr;
  });
  InfoBoxHooks::get_waypoints.Install([]() -> Waypoints * {
    return data_components != nullptr ? data_components->waypoints.get()
      : nullptr;
  });
  InfoBoxHooks::get_look.Install([]() -> const Look * {
    const auto *w = GetMainWindow();
    return w != nullptr ? w->GetLook() : nullptr;
  });
  InfoBoxHooks::get_airspaces.Install([]() -> const Airspaces * {
    return data_components != nullptr ? data_components->airspaces.get()
      : nullptr;
  });
  /* the InfoBox access dialog sits over the map it shrinks */
  InfoBoxHooks::get_map_area.Install([] {
    const auto *w = GetMainWindow();
    return w != nullptr ? w->GetMapRect() : PixelRect{0, 0, 0, 0};
  });
  InfoBoxHooks::get_map_view.Install(
    []() -> std::optional<InfoBoxHooks::MapView> {
      const auto *w = GetMainWindow();
      const GlueMapWindow *map = w != nullptr ? w->GetMap() : nullptr;
      if (map == nullptr)
        return std::nullopt;
      const ContainerWindow *parent = map->GetParent();
      return InfoBoxHooks::MapView{
        map->GetPosition(),
        parent != nullptr ? parent->GetClientRect() : map->GetPosition(),
        map->IsPanning()};
    });
  InfoBoxHooks::set_map_bottom_margin.Install([](int margin) {
    if (auto *w = GetMainWindow())
      if (GlueMapWindow *map = w->GetMap())
        map->SetBottomMargin(margin);
  });
  InfoBoxHooks::get_device_blackboard.Install([]() -> DeviceBlackboard * {
    return device_blackboard.get();
  });
  InfoBoxHooks::show_access_dialog.Install(dlgInfoBoxAccessShowModeless);
  InfoBoxHooks::relayout_main_window.Install([] {
    if (auto *w = GetMainWindow())
      w->ReinitialiseLayout();
  });
  InfoBoxHooks::open_arrange_overlay.Install(InfoBoxOverlay::OpenAt);
  InfoBoxHooks::close_arrange_overlay.Install(InfoBoxOverlay::Close);
  InfoBoxHooks::destroy_arrange_overlay.Install(InfoBoxOverlay::Destroy);

  InputEvents::InstallEventSeam("ArrangeInfoBoxes", [](std::string_view) {
    InfoBoxOverlay::Open();
  });
  InfoBoxHooks::pick_type.Install(
    [](const char *caption, unsigned current) -> std::optional<unsigned> {
      unsigned type = current;
      if (!InfoBoxPicker(caption, type))
        return std::nullopt;
      return type;
    });
  InfoBoxHooks::get_airspace_warnings.Install([] {
    return GetAirspaceWarnings();
  });
  InfoBoxHooks::get_power_status.Install([] {
    const PowerInfo info = GetRealPowerSource().Read();
    InfoBoxHooks::PowerStatus status;
    status.battery_percent = info.percent;
    status.external = info.source == PowerInfo::Source::BATTERY ? 1
      : info.source == PowerInfo::Source::MAINS ? 2 : 0;
    return status;
  });
  InfoBoxHooks::get_page_status.Install([] {
    const auto &pages = GetUISettings().pages;
    InfoBoxHooks::PageStatus status;
    status.index = GetUIState().pages.current_index;
    status.count = pages.n_pages;
    if (status.index < PageSettings::MAX_PAGES) {
      char title[sizeof(status.title)];
      MakePageTitle(pages.pages[status.index], title, sizeof(title), true,
                    GetUISettings().info_boxes);
      status.title = title;
    }
    return status;
  });

  /* profiles keep the extended InfoBox types and their replacements */
  InfoBoxFactory::InstallProfileTypeResolver();
}
