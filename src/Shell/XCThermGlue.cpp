#include "XCThermGlue.hpp"
#include "MainWindow.hpp"
#include "Weather/OverlayKind.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "WeatherForecasts/XCTherm/XCThermAPI.hpp"
#include "WeatherForecasts/XCTherm/XCThermPageOverlay.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapOverlay.hpp"

#include <exception>

namespace {

/** The page in effect shows XC Therm. */
bool xctherm_page_active = false;

void
ApplyXCThermPageLayout(const PageLayout &layout)
{
  xctherm_page_active = layout.valid && IsMapLikeMain(layout.main) &&
    layout.overlay == PageLayout::OVERLAY_XCTHERM;

  try {
    XCTherm::ApplyPageLayout(layout);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "xctherm: page overlay failed");
  }
}

} // namespace

void
RegisterXCThermOverlay()
{
  XCTherm::get_map_overlay.Install([]() -> MapOverlay * {
    auto *main = GetMainWindow();
    auto *map = main != nullptr ? main->GetMap() : nullptr;
    return map != nullptr ? map->GetCurrentOverlay() : nullptr;
  });
  XCTherm::set_map_overlay.Install([](std::unique_ptr<MapOverlay> overlay) {
    auto *main = GetMainWindow();
    auto *map = main != nullptr ? main->GetMap() : nullptr;
    if (map == nullptr)
      return false;
    SetMapWindowOverlay(map, std::move(overlay));
    return true;
  });
  XCTherm::forget_page_stash.Install([](std::string_view parameter) {
    XCTherm::ClearStashFor(parameter);
  });
  WeatherMapOverlay::RegisterPageApply(WeatherOverlayKind::XCTHERM,
                                       ApplyXCThermPageLayout);
}

void
AttachXCThermOverlay() noexcept
{
  if (!xctherm_page_active)
    return;

  try {
    XCTherm::ActivatePageOverlay();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "xctherm: page overlay failed");
  }
}

void
DeinstallXCThermOverlay() noexcept
{
  xctherm_page_active = false;
  XCTherm::ClearStash();
  XCTherm::forget_page_stash.Reset();
  XCTherm::set_map_overlay.Reset();
  XCTherm::get_map_overlay.Reset();
}
