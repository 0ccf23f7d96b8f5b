#include "WeatherGlue.hpp"
#include "Components.hpp"
#include "MainWindow.hpp"
#include "Pages.hpp"
#include "Input/EventSeams.hpp"
#include "Weather/Dialog/WeatherDialog.hpp"
#include "Weather/ControlsWidget.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Selection.hpp"
#include "Weather/Rasp/RaspControls.hpp"
#include "Weather/Rasp/RaspMap.hpp"
#include "Weather/Rasp/RaspStore.hpp"
#include "WeatherForecasts/XCTherm/XCThermPageOverlay.hpp"
#include "WeatherForecasts/SkySight/SkySightClient.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapItemListBuilder.hpp"
#include "MovingMap/MapWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <string>

void
InstallWeatherHooks() noexcept
{
  using namespace WeatherMapOverlay;

  get_effective_layout.Install([]() -> const PageLayout * {
    const UISettings &ui = GetUISettings();
    if (ui.pages.n_pages == 0)
      return nullptr;
    return &PageActions::GetCurrentLayout(GetUIState(), ui.pages);
  });
  get_current_page.Install([]() -> PageLayout * {
    PageSettings &pages = GetUISettings().pages;
    const unsigned i = GetUIState().pages.current_index;
    return i < pages.n_pages ? &pages.pages[i] : nullptr;
  });
  get_page_settings.Install([]() -> PageSettings * {
    return &GetUISettings().pages;
  });
  get_current_page_number.Install([] {
    const unsigned i = GetUIState().pages.current_index;
    return i < GetUISettings().pages.n_pages ? i + 1 : 0u;
  });
  save_pages.Install([] {
    const PageSettings &pages = GetUISettings().pages;
    for (unsigned i = 0; i < PageSettings::MAX_PAGES; ++i)
      Profile::SavePage(Profile::GetMap(), i, pages.pages[i]);
    Profile::Save();
  });
  update_current_page.Install([] {
    if (auto *main = GetMainWindow())
      PageActions::Update(GetUIState(), GetUISettings().pages, *main);
  });
  update_display_mode.Install([] {
    if (auto *main = GetMainWindow())
      main->UpdateDisplayModeFromState();
  });
  apply_selection.Install([](bool redraw) {
    UpdateWeatherOverlaySelection();
    if (redraw)
      if (auto *main = GetMainWindow())
        main->FullRedraw();
  });
  get_bottom_widget.Install([]() -> Widget * {
    auto *main = GetMainWindow();
    return main != nullptr ? main->GetBottomWidget() : nullptr;
  });
  get_ui_blackboard.Install([]() -> UIBlackboard * {
    return &GetUIBlackboard();
  });
  get_map_settings.Install([]() -> MapSettings * {
    return &GetUISettings().map;
  });
  get_computer_settings.Install([]() -> ComputerSettings * {
    return &GetComputerSettings();
  });
  get_utc_offset_minutes.Install([] {
    return int(GetComputerSettings().GetUTCOffset().count());
  });
  make_page_title.Install([](const PageLayout &layout, char *buffer,
                             std::size_t size, bool concise) {
    MakePageTitle(layout, buffer, size, concise, GetUISettings().info_boxes);
  });
  show_weather_dialog.Install([](const char *tab) {
    InputEvents::RunEventSeam("Weather", tab != nullptr ? tab : "");
  });

  describe_page_overlay.Install([](const PageLayout &layout, char *buffer,
                                   std::size_t size) {
    std::string part;
    AppendWeatherOverlayTitle(layout, part);
    if (size > 0)
      CopyTruncateString(buffer, size, part);
  });

  map_render_weather.Install([](Canvas &canvas,
                                const WindowProjection &projection,
                                const MapUIState &ui) {
    RenderRasp(canvas, projection, ui);
    if (auto skysight = GetSkySightClient())
      skysight->UpdateMapOverlay();
  });
  map_add_weather_items.Install([](MapItemList &list,
                                   const GeoPoint &location) {
    AddRaspMapItem(list, location);
    XCTherm::AddMapItem(list, location);
  });

  /* "Weather" with the tab's name; "Setup Weather" opens RASP */
  InputEvents::InstallEventSeam("Weather", [](std::string_view a) {
    const std::string tab(a);
    ShowWeatherDialog(tab.empty() ? nullptr : tab.c_str());
  });
  InputEvents::InstallEventSeam("Setup Weather", [](std::string_view) {
    ShowWeatherDialog("rasp");
  });

  InputEvents::InstallEventSeam("WeatherOverlay", [](std::string_view a) {
    const std::string argument(a);
    HandleWeatherOverlayEvent(argument.c_str());
  });
}

std::unique_ptr<Widget>
CreateWeatherBottomWidget(const PageLayout &layout)
{
  auto model = WeatherMapOverlay::CreateControlsModel(layout);
  if (model == nullptr)
    return nullptr;
  return std::make_unique<WeatherMapOverlay::ControlsWidget>(std::move(model));
}

void
StartWeatherOverlays()
{
  RegisterRaspOverlay();
  SetMapOverlay(LoadRaspStore(true));
}

void
StopWeatherOverlays() noexcept
{
  ClearRaspMap();
}
