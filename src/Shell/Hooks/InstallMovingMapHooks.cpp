#include "InstallHooks.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "MovingMap/BaseMap/TileLayer.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapOverlayButton.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Shell/UIState.hpp"
#include "Shell/Version.hpp"


void
ShellHooks::InstallMovingMapHooks() noexcept
{
  /* the map's input reaches the input events and the simulator */
  map_process_gesture.Install([](std::string_view gesture) {
    return InputEvents::ProcessGesture(gesture);
  });
  map_gesture_bound.Install([](std::string_view gesture) {
    return InputEvents::IsGesture(gesture);
  });
  map_gesture_label.Install([](std::string_view gesture) {
    return InputEvents::GetGestureHint(gesture);
  });
  map_input_default_mode.Install([] { return InputEvents::IsDefaultMode(); });
  map_input_set_default_mode.Install([] {
    InputEvents::SetDefaultMode();
    InputEvents::RefreshInputMode();
  });
  map_set_orientation.Install([](bool circling, unsigned orientation) {
    MapSettings &settings = GetUISettings().map;
    (circling ? settings.circling_orientation : settings.cruise_orientation) =
      uint8_t(orientation);
    if (auto *w = GetMainWindow())
      w->FullRedraw();
  });
  map_store_scales.Install([](double cruise, double circling) {
    MapSettings &settings = GetUISettings().map;
    settings.cruise_scale = cruise;
    settings.circling_scale = circling;
  });
  map_disable_auto_zoom.Install([] {
    GetUISettings().map.auto_zoom_enabled = false;
  });
  is_touch_screen.Install([] {
    auto *w = GetMainWindow();
    return w != nullptr && w->GetDisplay().IsTouchScreen();
  });
  map_activate_for_pan.Install([](bool for_pan) -> GlueMapWindow * {
    auto *w = GetMainWindow();
    GlueMapWindow *map = w != nullptr ? w->GetMap() : nullptr;
    if (map == nullptr || (for_pan && map->IsPanning()))
      return nullptr;
    /* the map page in front */
    w->ActivateMap();
    return w->GetMap();
  });
  get_page_layout_override.Install([]() -> const PageLayout * {
    const PageLayout &special = GetUIState().pages.special_page;
    return special.valid ? &special : nullptr;
  });
  get_simulator_blackboard.Install([]() -> DeviceBlackboard * {
    return device_blackboard.get();
  });

  BaseMap::user_agent.Install([]{ return zeplor_full_version; });
}
