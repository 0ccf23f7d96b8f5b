#pragma once

#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <array>
#include <chrono>
#include <cstdint>

/** Circling, cruise or final glide; selects the automatic InfoBox set. */
enum class DisplayMode : std::uint8_t {
  NONE = 0,
  CIRCLING = 1,
  CRUISE = 2,
  FINAL_GLIDE = 3,
};

/** What one page remembers of the map while another is shown. */
struct PageState {
  /** 0 or less: not recorded */
  double cruise_scale = 0, circling_scale = 0;
  bool auto_zoom = false;
};

/** The pages' state of the running program (never stored). */
struct PagesState {
  unsigned current_index = 0;

  /** valid while a temporary page replaces the current one */
  PageLayout special_page = [] {
    PageLayout p;
    p.SetUndefined();
    return p;
  }();

  std::array<PageState, PageSettings::MAX_PAGES> pages{};
};

/** The UI thread's state that the map and the InfoBoxes read. */
struct UIState {
  /** the InfoBoxes are not refreshed and the floating gauges hide */
  bool screen_blanked = false;

  DisplayMode display_mode = DisplayMode::NONE;

  /** set by the cockpit switches; NONE = not forced */
  DisplayMode force_display_mode = DisplayMode::NONE;

  /** a page forces an InfoBox set */
  bool auxiliary_enabled = false;
  unsigned auxiliary_index = 0;

  /** the InfoBox set in effect and its name */
  unsigned panel_index = 0;
  StaticString<32> panel_name;

  PagesState pages;

  /** when the page last changed and how many pages there were; the map
      shows the page indicator from it */
  std::chrono::steady_clock::time_point page_switched{};
  unsigned page_count_at_switch = 0;
};
