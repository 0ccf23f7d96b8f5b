#include "GaugeInstall.hpp"
#include "Components.hpp"
#include "MainWindow.hpp"
#include "Pages.hpp"
#include "UIState.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Gauges/Instruments/FlarmTrafficWindow.hpp"
#include "Gauges/Instruments/GaugeHooks.hpp"
#include "Gauges/Instruments/GaugeVario.hpp"
#include "Gauges/Instruments/HorizonWidget.hpp"
#include "Gauges/Instruments/ThermalAssistant.hpp"
#include "Gauges/Instruments/VarioDisplay.hpp"
#include "Input/EventHandlers.hpp"
#include "Input/InputEvents.hpp"
#include "Input/InputNames.hpp"
#include "Look/Look.hpp"

#include <array>
#include <string>

namespace {

using PageFactory = std::unique_ptr<Widget> (*)(const Look &look);

std::unique_ptr<Widget>
MakeThermalAssistantPage(const Look &look)
{
  return std::make_unique<BigThermalAssistantWidget>(
    GetUIBlackboard(), look.thermal_assistant_dialog, look.dialog.button);
}

std::unique_ptr<Widget>
MakeHorizonPage(const Look &look)
{
  return std::make_unique<HorizonWidget>(GetUIBlackboard(), look.horizon,
                                         look.info_box);
}

std::unique_ptr<Widget>
MakeTrafficPage(const Look &)
{
  return create_traffic_page();
}

std::unique_ptr<Widget>
MakeVarioPage(const Look &look)
{
  return std::make_unique<VarioDisplayWidget>(GetUIBlackboard(), look);
}

/* one row per page kind (main 0..6); main 1 (the traffic page) is the
   dialogs' create_traffic_page */
constexpr std::array<PageFactory, 7> page_factories{{
  nullptr, MakeTrafficPage, MakeThermalAssistantPage, MakeHorizonPage,
  nullptr, nullptr, MakeVarioPage,
}};

const Look *
GetLookOrNull() noexcept
{
  const MainWindow *w = GetMainWindow();
  return w != nullptr ? w->GetLook() : nullptr;
}

} // namespace

void
InstallGauges() noexcept
{
  create_gauge_page.Install([](std::uint8_t main) -> std::unique_ptr<Widget> {
    const Look *look = GetLookOrNull();
    if (look == nullptr || main >= page_factories.size() ||
        page_factories[main] == nullptr)
      return nullptr;
    return page_factories[main](*look);
  });

  create_floating_gauge.Install([](unsigned kind) -> std::unique_ptr<Widget> {
    const Look *look = GetLookOrNull();
    if (look == nullptr)
      return nullptr;
    switch (kind) {
    case 1:
      return std::make_unique<GaugeFLARM>(GetUIBlackboard(), look->flarm_gauge);
    case 2:
      return std::make_unique<GaugeThermalAssistant>(
        GetUIBlackboard(), look->thermal_assistant_gauge);
    default:
      return nullptr;
    }
  });

  create_vario_gauge.Install([]() -> std::unique_ptr<Widget> {
    const Look *look = GetLookOrNull();
    if (look == nullptr)
      return nullptr;
    return std::make_unique<GlueGaugeVario>(GetUIBlackboard(), look->vario,
                                            look->info_box);
  });

  GaugeHooks::run_event.Install([](const char *name, const char *argument) {
    const auto handler = InputEvents::FindEventHandler(name);
    if (!handler)
      return false;
    handler(argument);
    return true;
  });
  GaugeHooks::process_gesture.Install([](std::string_view gesture) {
    return InputEvents::ProcessGesture(gesture);
  });
  GaugeHooks::process_key.Install([](unsigned key_code) {
    return InputEvents::ProcessKey(key_code);
  });
  GaugeHooks::show_menu.Install([] { InputEvents::ShowMenu(); });
  GaugeHooks::is_temporary_page.Install([](int main) {
    const PageLayout &page = GetUIState().pages.special_page;
    return page.valid && (main < 0 || page.main == main);
  });
  GaugeHooks::leave_temporary_page.Install([] {
    if (auto *w = GetMainWindow())
      PageActions::Restore(GetUIState(), GetUISettings().pages, *w);
  });
  GaugeHooks::show_traffic_page.Install([](unsigned zoom_level) {
    GetUISettings().traffic.radar_zoom = zoom_level;
    if (auto *w = GetMainWindow())
      PageActions::ShowTrafficRadar(GetUIState(), GetUISettings().pages, *w);
  });
  GaugeHooks::is_manual_stf_sound.Install([] {
    return InputEvents::IsManualStfSound();
  });
  GaugeHooks::show_vario_display_dialog.Install([] {
    if (const auto handler = InputEvents::FindEventHandler("Setup"))
      handler("VarioDisplay");
  });
}
