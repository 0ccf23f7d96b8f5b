#pragma once

#include "Foundation/Util/Hook.hpp"

struct PageLayout;
struct PageSettings;
class Widget;
class UIBlackboard;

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

/** Opens the weather dialog at the tab of that name ("rasp", "edl", ...;
    null for the first tab). */
inline Hook<void(const char *tab)> show_weather_dialog{[](const char *) {}};

} // namespace WeatherMapOverlay

/** The map's selection from the pages, handed to the map window;
    @p redraw redraws the map at once. */
void
ApplyWeatherOverlaySelection(bool redraw);

/** The bottom bar's labels again, when it is a weather controls bar. */
void
RefreshWeatherControls();

void
ApplyAndRefreshWeatherControls();
