#pragma once

#include "UIState.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "FlightData/SwitchState.hpp"
#include "Foundation/Util/Hook.hpp"

#include <cstddef>
#include <cstdint>

struct InfoBoxSettings;
enum class SpeedCommandSwitch : std::uint8_t;

/** The main kinds that show a map (0, 4 and the old 5). */
[[gnu::const]] constexpr bool
IsMapOnlyPageMode(std::uint8_t main) noexcept
{
  return IsMapLikeMain(main);
}

[[gnu::const]] constexpr bool
IsMapOnlyPageModeAlt(std::uint8_t main) noexcept
{
  return IsMapLikeMain(main);
}

/** The page's weather overlay's description (", RASP ...");  the
    weather part installs it.  Default: nothing. */
inline Hook<void(const PageLayout &layout, char *buffer, std::size_t size)>
  describe_page_overlay{[](const PageLayout &, char *buffer, std::size_t size) {
    if (size > 0)
      buffer[0] = 0;
  }};

/**
 * The page's title into @p buffer (@p size must not be 0), cut at a
 * character boundary; @p concise gives the short form.
 */
void
MakePageTitle(const PageLayout &layout, char *buffer, std::size_t size,
              bool concise, const InfoBoxSettings &info_boxes);

/** The display mode: forced, else circling, else final glide (when the
    InfoBoxes use it) or cruise. */
[[gnu::pure]] DisplayMode
GetDisplayModeFromState(const UIState &state, bool circling,
                        bool final_glide, bool use_final_glide) noexcept;

/**
 * The switch-forced display mode: only with the speed command switch on
 * "Display mode" and not during a replay.  True when the forced mode
 * changed.
 */
bool
CheckDisplayModeFromSwitches(UIState &state, SpeedCommandSwitch setting,
                             bool replay, std::uint32_t switch_bits,
                             SwitchState::FlightMode flight_mode) noexcept;

/**
 * What the pages do to the screen.  The main window implements it; tests
 * fake it.
 */
class PageHost {
public:
  virtual ~PageHost() noexcept = default;

  virtual bool HasMap() const noexcept = 0;
  virtual void Suspend() noexcept = 0;
  virtual void Resume() noexcept = 0;
  virtual void SetFullScreen(bool full_screen) = 0;
  virtual void ActivateMap() = 0;
  /** A full-screen gauge page of main kind 1, 2, 3 or 6. */
  virtual void ShowGaugePage(std::uint8_t main) = 0;
  /** The page's bottom widget (bottom 3 keeps the present one). */
  virtual void CreatePageBottomWidget(const PageLayout &layout) = 0;
  virtual void CheckInfoBoxGeometry() = 0;
  virtual void PostRefreshInfoBoxes() noexcept = 0;
  virtual void UpdateGaugesAndButtons() = 0;
  virtual bool IsPanning() const noexcept { return false; }
};

/** The page actions over the UI state.  UI thread only. */
namespace PageActions {

/** The temporary page when one is active, else pages[current]. */
[[gnu::pure]] const PageLayout &
GetCurrentLayout(const UIState &state, const PageSettings &settings) noexcept;

/** The index after next/previous; a temporary page keeps it. */
[[gnu::pure]] unsigned
NextIndex(const UIState &state, const PageSettings &settings) noexcept;

[[gnu::pure]] unsigned
PrevIndex(const UIState &state, const PageSettings &settings) noexcept;

/** The InfoBox set in effect for a forced set or the display mode. */
[[gnu::pure]] unsigned
GetPanelInEffect(const UIState &state) noexcept;

/**
 * Stores the display mode and the set in effect with its name, then
 * lets the host check the InfoBox geometry.
 */
void
UpdateDisplayMode(UIState &state, DisplayMode mode,
                  const InfoBoxSettings &info_boxes, PageHost &host);

/** Applies @p layout (nothing when it is not valid). */
void
Apply(UIState &state, const PageLayout &layout, PageHost &host);

void
Update(UIState &state, const PageSettings &settings, PageHost &host);

void
Restore(UIState &state, const PageSettings &settings, PageHost &host);

void
Next(UIState &state, const PageSettings &settings, PageHost &host,
     std::chrono::steady_clock::time_point now);

void
Prev(UIState &state, const PageSettings &settings, PageHost &host,
     std::chrono::steady_clock::time_point now);

/** Makes @p layout the temporary page and applies it. */
void
OpenLayout(UIState &state, const PageLayout &layout, PageHost &host);

void
ShowMap(UIState &state, const PageSettings &settings, PageHost &host);

void
ShowTrafficRadar(UIState &state, const PageSettings &settings, PageHost &host);

void
ShowThermalAssistant(UIState &state, const PageSettings &settings,
                     PageHost &host);

void
ShowFullScreenMap(UIState &state, PageHost &host);

void
ShowPageEdl(UIState &state, const PageSettings &settings, PageHost &host);

/** The temporary page with a custom bottom widget (the caller hands
    the widget to the main window). */
void
SetCustomBottom(UIState &state, const PageSettings &settings);

/** Gives the temporary page the current page's bottom again. */
void
RestoreBottom(UIState &state, const PageSettings &settings, PageHost &host);

} // namespace PageActions

/** The process's UI state (UI thread). */
UIState &
GetUIState() noexcept;
