#pragma once

#include "Foundation/Util/Hook.hpp"

#include <cstddef>
#include <cstdint>

struct PageLayout;
struct PageSettings;
class Widget;
class UIBlackboard;
struct MapSettings;
struct ComputerSettings;

/**
 * What the weather code needs of the pages and the main window, which
 * live in the shell above this library.  The shell installs these at
 * start-up; the defaults act as if there were no main window.
 */
namespace WeatherMapOverlay {

/** The layout in effect: a temporary page's when one is set, else the
    current page's; null without pages. */
inline Hook<const PageLayout *()> get_effective_layout{
  [] { return static_cast<const PageLayout *>(nullptr); }};

/** The current page's own layout, to be changed in place; null without
    pages. */
inline Hook<PageLayout *()> get_current_page{
  [] { return static_cast<PageLayout *>(nullptr); }};

/** Every page of the UI settings, to be changed in place; null without
    them. */
inline Hook<PageSettings *()> get_page_settings{
  [] { return static_cast<PageSettings *>(nullptr); }};

/** The 1-based number of the current page; 0 without pages. */
inline Hook<unsigned()> get_current_page_number{[] { return 0u; }};

/** Stores every page in the profile. */
inline Hook<void()> save_pages{[] {}};

/** Applies the current page again (the bottom widget is made anew). */
inline Hook<void()> update_current_page{[] {}};

/** Recomputes the display mode (circling, cruise, final glide) from the
    flight state and the page in effect. */
inline Hook<void()> update_display_mode{[] {}};

/** Derives the map's overlay selection from the pages and hands the
    map settings to the map window; redraws it when asked. */
inline Hook<void(bool redraw)> apply_selection{[](bool) {}};

/** The main window's bottom widget; null without one. */
inline Hook<Widget *()> get_bottom_widget{
  [] { return static_cast<Widget *>(nullptr); }};

/** The UI thread's blackboard (basic record, listeners); null before
    the main window exists. */
inline Hook<UIBlackboard *()> get_ui_blackboard{
  [] { return static_cast<UIBlackboard *>(nullptr); }};

/** The map settings in effect (RASP opacity and contours); null
    without them. */
inline Hook<MapSettings *()> get_map_settings{
  [] { return static_cast<MapSettings *>(nullptr); }};

/** The computer settings in effect (weather accounts, RASP auto
    update); null without them. */
inline Hook<ComputerSettings *()> get_computer_settings{
  [] { return static_cast<ComputerSettings *>(nullptr); }};

/** The UTC offset of the settings in effect, in minutes east. */
inline Hook<int()> get_utc_offset_minutes{[] { return 0; }};

/** The page's title, short (@p concise) or long, into @p buffer. */
inline Hook<void(const PageLayout &, char *buffer, std::size_t size,
                 bool concise)>
  make_page_title{[](const PageLayout &, char *buffer, std::size_t size, bool) {
    if (size > 0)
      buffer[0] = 0;
  }};

/** Opens the configuration panel of the pages ("Pages setup"). */
inline Hook<void()> open_pages_setup{[] {}};

/** Marks the RASP file as changed for the configuration dialog. */
inline Hook<void()> mark_rasp_changed{[] {}};

/** Opens the weather dialog at the tab of that name ("rasp", "edl", ...;
    null for the first tab). */
inline Hook<void(const char *tab)> show_weather_dialog{[](const char *) {}};

} // namespace WeatherMapOverlay

/** What the map shows of the pages' weather overlays. */
struct WeatherMapSelection {
  std::uint8_t kind = 0;
  std::uint8_t base_map = 0;
  /** empty without an overlay */
  char title[128] = "";
};

/** The selection of the last UpdateWeatherOverlaySelection(). */
const WeatherMapSelection &
GetWeatherMapSelection() noexcept;

/**
 * Derives the map's selection from the page in effect; a temporary page
 * without a layout of its own keeps the current page's overlay.
 */
void
UpdateWeatherOverlaySelection();

/** The map's selection from the pages, handed to the map window;
    @p redraw redraws the map at once. */
void
ApplyWeatherOverlaySelection(bool redraw);

/** The bottom bar's labels again, when it is a weather controls bar. */
void
RefreshWeatherControls();

void
ApplyAndRefreshWeatherControls();
