#include "InstallHooks.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "MovingMap/BaseMap/TileLayer.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapOverlayButton.hpp"
#include "RecordingReplay/Replay.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Shell/UIState.hpp"
#include "Shell/Version.hpp"
#include "Weather/Rasp/RaspSelection.hpp"
#include "Weather/Selection.hpp"

#include <cstdio>

void
ShellHooks::InstallMovingMapHooks() noexcept
{
  /* the map reads the newest records before each frame */
  map_read_blackboard.Install([](MapBlackboard &map){
    const UIBlackboard &ui = GetUIBlackboard();
    map.ReadBlackboard(ui.Basic(), ui.Calculated(), GetComputerSettings(),
                       GetUISettings().map);
    MapUIState state;
    state.display_mode = uint8_t(GetUIState().display_mode);
    if (backend_components != nullptr && backend_components->replay &&
        backend_components->replay->IsActive())
      state.replay_time_scale = backend_components->replay->GetTimeScale();
    const UIState &ui_state = GetUIState();
    std::snprintf(state.panel_text, sizeof(state.panel_text), "%s",
                  ui_state.panel_name.c_str());
    /* the radar gauge shows the FLARM state itself */
    state.flarm_status = !GetUISettings().traffic.enable_gauge;
    state.page_count = ui_state.page_count_at_switch;
    state.page_index = ui_state.pages.current_index;
    state.page_switched = ui_state.page_switched;
    state.base_map = BaseMapChoice(
      PageActions::GetCurrentLayout(ui_state, GetUISettings().pages).base_map);
    /* the RASP stage draws the field while the map shows RASP */
    if (GetWeatherMapSelection().kind == PageLayout::OVERLAY_RASP)
      state.rasp_field = RaspSelection::GetFieldIndex();
    map.ReadUIState(state);
  });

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
