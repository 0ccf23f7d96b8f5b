#include "InfoBoxesHooks.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Forms/Widget/Widget.hpp"

namespace InfoBoxHooks {

static InfoBoxSettings &
GetDefaultSettings() noexcept
{
  static InfoBoxSettings settings = [] {
    InfoBoxSettings s;
    s.SetDefaults();
    return s;
  }();
  return settings;
}

Hook<InfoBoxSettings &()> get_settings{GetDefaultSettings};
Hook<unsigned()> get_panel_in_effect{[] { return 0u; }};
Hook<bool()> is_display_suppressed{[] { return false; }};
Hook<ProfileMap *()> get_profile{[]() -> ProfileMap * { return nullptr; }};

static UIBlackboard &
GetDefaultBlackboard() noexcept
{
  static UIBlackboard blackboard = [] {
    UIBlackboard b;
    b.SetComputerSettings().SetDefaults();
    b.SetUISettings().SetDefaults();
    return b;
  }();
  return blackboard;
}

Hook<UIBlackboard &()> get_ui_blackboard{GetDefaultBlackboard};
Hook<ComputerSettings &()> get_computer_settings{
  []() -> ComputerSettings & { return get_ui_blackboard().SetComputerSettings(); }};
Hook<ProtectedTaskManager *()> get_task_manager{
  []() -> ProtectedTaskManager * { return nullptr; }};
Hook<const FlightStatistics *()> get_flight_statistics{
  []() -> const FlightStatistics * { return nullptr; }};
Hook<Waypoints *()> get_waypoints{[]() -> Waypoints * { return nullptr; }};
Hook<const Airspaces *()> get_airspaces{
  []() -> const Airspaces * { return nullptr; }};
Hook<ProtectedAirspaceWarningManager *()> get_airspace_warnings{
  []() -> ProtectedAirspaceWarningManager * { return nullptr; }};
Hook<PowerStatus()> get_power_status{[] { return PowerStatus{}; }};
Hook<PageStatus()> get_page_status{[] { return PageStatus{}; }};

Hook<const Look *()> get_look{[]() -> const Look * { return nullptr; }};
Hook<bool(unsigned)> process_key{[](unsigned) { return false; }};
Hook<void(unsigned)> open_arrange_overlay{[](unsigned) {}};
Hook<void()> close_arrange_overlay{[] {}};
Hook<void()> destroy_arrange_overlay{[] {}};
Hook<void(unsigned, const InfoBoxPanel *)> show_access_dialog{
  [](unsigned, const InfoBoxPanel *) {}};
Hook<std::optional<unsigned>(const char *, unsigned)> pick_type{
  [](const char *, unsigned) -> std::optional<unsigned> { return std::nullopt; }};

Hook<PixelRect()> get_map_area{[] { return PixelRect{0, 0, 0, 0}; }};
Hook<std::optional<MapView>()> get_map_view{
  []() -> std::optional<MapView> { return std::nullopt; }};
Hook<void(int)> set_map_bottom_margin{[](int) {}};

Hook<void()> relayout_main_window{[] {}};
Hook<DeviceBlackboard *()> get_device_blackboard{
  []() -> DeviceBlackboard * { return nullptr; }};
Hook<std::unique_ptr<Widget>(ConfigPage, unsigned)> load_config_page{
  [](ConfigPage, unsigned) -> std::unique_ptr<Widget> { return nullptr; }};

} // namespace InfoBoxHooks
