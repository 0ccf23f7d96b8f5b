#include "Pages.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <cassert>
#include <string>

UIState &
GetUIState() noexcept
{
  static UIState state;
  return state;
}

void
MakePageTitle(const PageLayout &layout, char *buffer, std::size_t size,
              bool concise, const InfoBoxSettings &info_boxes)
{
  assert(size > 0);

  if (!layout.valid) {
    CopyTruncateString(buffer, size, "---");
    return;
  }

  switch (layout.main) {
  case 1:
    CopyTruncateCString(buffer, size, TranslateText("FLARM Radar"));
    return;
  case 2:
    CopyTruncateCString(buffer, size, TranslateText("Thermal Assistant"));
    return;
  case 3:
    CopyTruncateCString(buffer, size, TranslateText("Horizon"));
    return;
  case 6:
    CopyTruncateCString(buffer, size, TranslateText("Vario"));
    return;
  }

  std::string title;
  if (layout.infobox_enabled) {
    title = concise ? TranslateTextInContext("Page", "Info") : TranslateText("Map and InfoBoxes");

    if (!layout.infobox_auto) {
      if (layout.infobox_panel < InfoBoxSettings::MAX_PANELS) {
        title += ' ';
        title += TranslateText(info_boxes.panels[layout.infobox_panel].name.c_str());
      }
    } else {
      const char *automatic = TranslateTextInContext("Status", "Auto");
      if (concise) {
        title += ' ';
        title += automatic;
      } else {
        title += " (";
        title += automatic;
        title += ')';
      }
    }
  } else
    title = concise ? TranslateText("Info Hide") : TranslateText("Map (Full screen)");

  char overlay[128];
  describe_page_overlay(layout, overlay, sizeof(overlay));
  title += overlay;

  if (layout.bottom == 1)
    title += ", XS";

  CopyTruncateString(buffer, size, title);
}

DisplayMode
GetDisplayModeFromState(const UIState &state, bool circling, bool final_glide,
                        bool use_final_glide) noexcept
{
  if (state.force_display_mode != DisplayMode::NONE)
    return state.force_display_mode;
  if (circling)
    return DisplayMode::CIRCLING;
  if (use_final_glide && final_glide)
    return DisplayMode::FINAL_GLIDE;
  return DisplayMode::CRUISE;
}

bool
CheckDisplayModeFromSwitches(UIState &state, SpeedCommandSwitch setting,
                             bool replay, std::uint32_t switch_bits,
                             SwitchState::FlightMode flight_mode) noexcept
{
  const DisplayMode old = state.force_display_mode;

  if (setting != SpeedCommandSwitch::SPEED_COMMAND || replay) {
    /* remove only what we forced */
    state.force_display_mode = DisplayMode::NONE;
    return old != DisplayMode::NONE;
  }

  DisplayMode mode;
  if (switch_bits != 0)
    mode = (switch_bits & 8) != 0 ? DisplayMode::CRUISE : DisplayMode::CIRCLING;
  else if (flight_mode == SwitchState::FlightMode::CIRCLING)
    mode = DisplayMode::CIRCLING;
  else if (flight_mode == SwitchState::FlightMode::CRUISE)
    mode = DisplayMode::CRUISE;
  else
    mode = DisplayMode::NONE;

  state.force_display_mode = mode;
  return mode != old;
}

namespace PageActions {

const PageLayout &
GetCurrentLayout(const UIState &state, const PageSettings &settings) noexcept
{
  if (state.pages.special_page.valid)
    return state.pages.special_page;

  assert(state.pages.current_index < PageSettings::MAX_PAGES);
  return settings.pages[state.pages.current_index];
}

unsigned
NextIndex(const UIState &state, const PageSettings &settings) noexcept
{
  const unsigned n = std::max(settings.n_pages, 1u);
  if (state.pages.special_page.valid)
    return state.pages.current_index;
  return (state.pages.current_index + 1) % n;
}

unsigned
PrevIndex(const UIState &state, const PageSettings &settings) noexcept
{
  const unsigned n = std::max(settings.n_pages, 1u);
  if (state.pages.special_page.valid)
    return state.pages.current_index;
  return (state.pages.current_index + n - 1) % n;
}

unsigned
GetPanelInEffect(const UIState &state) noexcept
{
  if (state.auxiliary_enabled)
    return state.auxiliary_index < 8 ? state.auxiliary_index : 3;

  switch (state.display_mode) {
  case DisplayMode::CIRCLING:
    return 0;
  case DisplayMode::FINAL_GLIDE:
    return 2;
  default:
    return 1;
  }
}

void
UpdateDisplayMode(UIState &state, DisplayMode mode,
                  const InfoBoxSettings &info_boxes, PageHost &host)
{
  state.display_mode = mode;
  state.panel_index = GetPanelInEffect(state);

  char name[32];
  CopyTruncateCString(name, sizeof(name),
                      TranslateText(info_boxes.panels[state.panel_index].name.c_str()));
  state.panel_name = name;

  host.CheckInfoBoxGeometry();
}

namespace {

/** Resumes the host however the scope is left. */
class SuspendGuard {
  PageHost &host;

public:
  explicit SuspendGuard(PageHost &_host) noexcept :host(_host) {
    host.Suspend();
  }

  ~SuspendGuard() noexcept {
    host.Resume();
  }

  SuspendGuard(const SuspendGuard &) = delete;
  SuspendGuard &operator=(const SuspendGuard &) = delete;
};

/** The plain full-screen map of ShowFullScreenMap(). */
PageLayout
FullScreenMapLayout() noexcept
{
  PageLayout layout;
  layout.SetDefaults();
  layout.infobox_enabled = false;
  return layout;
}

/** A temporary page that is only the full-screen map and not the
    current page is undone by Update(). */
bool
IsSpecialRedundant(const UIState &state, const PageSettings &settings) noexcept
{
  const PageLayout &special = state.pages.special_page;
  return special.valid && special == FullScreenMapLayout() &&
    !(special == settings.pages[state.pages.current_index]);
}

} // namespace

void
Apply(UIState &state, const PageLayout &_layout, PageHost &host)
{
  if (!_layout.valid)
    return;

  PageLayout layout = _layout;
  layout.Normalise();

  const SuspendGuard guard{host};

  if (!layout.infobox_enabled) {
    host.SetFullScreen(true);
    state.auxiliary_enabled = false;
  } else if (layout.infobox_auto || layout.infobox_panel > 7) {
    host.SetFullScreen(false);
    state.auxiliary_enabled = false;
  } else {
    host.SetFullScreen(false);
    state.auxiliary_enabled = true;
    state.auxiliary_index = layout.infobox_panel;
  }

  switch (layout.main) {
  case 1:
  case 2:
  case 3:
  case 6:
    host.ShowGaugePage(layout.main);
    break;

  default:
    host.ActivateMap();
    break;
  }

  /* the weather overlays follow the page; their controls are the
     page's bottom */
  WeatherMapOverlay::ApplyPageWeather(layout);
  ApplyWeatherOverlaySelection(false);
  host.CreatePageBottomWidget(layout);

  state.panel_index = GetPanelInEffect(state);
  host.CheckInfoBoxGeometry();
  host.PostRefreshInfoBoxes();
  host.UpdateGaugesAndButtons();
}

void
Update(UIState &state, const PageSettings &settings, PageHost &host)
{
  if (host.IsPanning())
    return;

  if (IsSpecialRedundant(state, settings)) {
    Restore(state, settings, host);
    return;
  }

  Apply(state, GetCurrentLayout(state, settings), host);
}

void
Restore(UIState &state, const PageSettings &settings, PageHost &host)
{
  state.pages.special_page.SetUndefined();
  Apply(state, GetCurrentLayout(state, settings), host);
}

static void
ChangePage(UIState &state, const PageSettings &settings, PageHost &host,
           unsigned index, std::chrono::steady_clock::time_point now)
{
  const bool changed = index != state.pages.current_index;
  state.pages.current_index = index;
  state.pages.special_page.SetUndefined();

  if (changed && settings.n_pages >= 2) {
    state.page_switched = now;
    state.page_count_at_switch = settings.n_pages;
  }

  Update(state, settings, host);
}

void
Next(UIState &state, const PageSettings &settings, PageHost &host,
     std::chrono::steady_clock::time_point now)
{
  ChangePage(state, settings, host, NextIndex(state, settings), now);
}

void
Prev(UIState &state, const PageSettings &settings, PageHost &host,
     std::chrono::steady_clock::time_point now)
{
  ChangePage(state, settings, host, PrevIndex(state, settings), now);
}

void
OpenLayout(UIState &state, const PageLayout &layout, PageHost &host)
{
  state.pages.special_page = layout;
  state.pages.special_page.valid = true;
  Apply(state, state.pages.special_page, host);
}

void
ShowMap(UIState &state, const PageSettings &settings, PageHost &host)
{
  const PageLayout &current = GetCurrentLayout(state, settings);
  if (!IsMapOnlyPageMode(current.main)) {
    if (IsMapOnlyPageMode(settings.pages[state.pages.current_index].main))
      Restore(state, settings, host);
    else {
      PageLayout layout = current;
      layout.main = 0;
      layout.overlay = PageLayout::OVERLAY_NONE;
      OpenLayout(state, layout, host);
    }
  }

  host.ActivateMap();
}

static void
ShowGaugeKind(UIState &state, const PageSettings &settings, PageHost &host,
              std::uint8_t main)
{
  const PageLayout &current = GetCurrentLayout(state, settings);
  if (current.main == main)
    return;

  if (settings.pages[state.pages.current_index].main == main) {
    Restore(state, settings, host);
    return;
  }

  PageLayout layout = current;
  layout.main = main;
  layout.bottom = 0;
  OpenLayout(state, layout, host);
}

void
ShowTrafficRadar(UIState &state, const PageSettings &settings, PageHost &host)
{
  ShowGaugeKind(state, settings, host, 1);
}

void
ShowThermalAssistant(UIState &state, const PageSettings &settings,
                     PageHost &host)
{
  ShowGaugeKind(state, settings, host, 2);
}

void
ShowFullScreenMap(UIState &state, PageHost &host)
{
  OpenLayout(state, FullScreenMapLayout(), host);
  host.ActivateMap();
}

void
ShowPageEdl(UIState &state, const PageSettings &settings, PageHost &host)
{
  PageLayout layout = GetCurrentLayout(state, settings);
  if (!IsMapOnlyPageMode(layout.main))
    layout.main = 0;
  layout.bottom = 2;
  layout.overlay = PageLayout::OVERLAY_EDL;
  OpenLayout(state, layout, host);
}

void
SetCustomBottom(UIState &state, const PageSettings &settings)
{
  PageLayout layout = GetCurrentLayout(state, settings);
  layout.bottom = 3;
  layout.valid = true;
  state.pages.special_page = layout;
}

void
RestoreBottom(UIState &state, const PageSettings &settings, PageHost &host)
{
  if (!state.pages.special_page.valid)
    return;

  const PageLayout &current = settings.pages[state.pages.current_index];
  state.pages.special_page.bottom = current.bottom;
  if (state.pages.special_page == current)
    state.pages.special_page.SetUndefined();

  host.CreatePageBottomWidget(current);
}

} // namespace PageActions
