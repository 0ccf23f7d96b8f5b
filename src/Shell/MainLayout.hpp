#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>

/*
 * The rectangle rules of the main window, as plain functions: the strips
 * of the top, bottom and floating widgets with their 2-pixel separators,
 * the InfoBox area and the squares of the floating gauges.
 */
namespace MainLayout {

/** The separator between a strip and the map. */
constexpr int SEPARATOR = 2;

[[gnu::pure]] constexpr bool
IsEmpty(const PixelRect &rc) noexcept
{
  return rc.left >= rc.right || rc.top >= rc.bottom;
}

/**
 * The top strip of @p area for a widget of minimum height @p min_height
 * (0: a quarter of the area; else at most half of it); without a widget
 * the empty strip at the top edge.
 */
[[gnu::pure]] PixelRect
GetTopWidgetRect(const PixelRect &area, bool has_widget,
                 unsigned min_height) noexcept;

/** The bottom strip: a third of the area for a minimum height of 0. */
[[gnu::pure]] PixelRect
GetBottomWidgetRect(const PixelRect &area, bool has_widget,
                    unsigned min_height) noexcept;

/** @p area below the strip @p top (and its separator). */
[[gnu::pure]] PixelRect
CutBelow(PixelRect area, const PixelRect &top) noexcept;

/** @p area above the strip @p bottom (and its separator). */
[[gnu::pure]] PixelRect
CutAbove(PixelRect area, const PixelRect &bottom) noexcept;

/**
 * The client rectangle limited to the safe area except on the stretched
 * edges (bit 1 top, 2 right, 4 bottom, 8 left); the top bit counts only
 * with "StatusBar" 2, or with "StatusBar" neither 1 nor 2 and
 * "FullScreen" on.
 */
[[gnu::pure]] PixelRect
GetInfoBoxAreaRect(const PixelRect &client, const PixelRect &safe,
                   unsigned stretch, unsigned status_bar,
                   bool full_screen) noexcept;

/** A widget's strip request: whether there is one and its minimum
    height. */
struct Strip {
  bool present = false;
  unsigned min_height = 0;
  /** the floating widget's window is visible */
  bool visible = true;
};

/** What ArrangeMap() computes. */
struct Arrangement {
  PixelRect map, main, top, bottom, floating;
  /** the floating widget lies over the whole client area's bottom,
      below the dialogs */
  bool floating_under_dialogs = false;
};

/**
 * The strips around the map: @p map_rect where the map goes (the whole
 * client area in full screen), @p map_area what the strips divide,
 * @p client the client rectangle (for the floating widget while a
 * dialog is open).
 */
[[gnu::pure]] Arrangement
Arrange(const PixelRect &map_rect, const PixelRect &map_area,
        const PixelRect &client, const Strip &top, const Strip &bottom,
        const Strip &floating, bool dialog_open) noexcept;

/** The side of the FLARM radar and thermal assistant squares. */
[[gnu::pure]] unsigned
GetGaugeSize(const PixelRect &main_rect, unsigned infobox_width,
             unsigned infobox_height) noexcept;

/**
 * The thermal assistant's square for the "TAPosition" setting 1..10
 * (0 "Off": empty); @p infobox_area for the plain corners,
 * @p main_rect for those that avoid the InfoBoxes.
 */
[[gnu::pure]] PixelRect
GetThermalAssistantRect(unsigned position, const PixelRect &infobox_area,
                        const PixelRect &main_rect, unsigned size) noexcept;

/** Resolves "Auto (follow InfoBoxes)" (0) of the FLARM radar position. */
[[gnu::const]] unsigned
ResolveFlarmPosition(unsigned position, unsigned geometry,
                     bool landscape) noexcept;

/** The FLARM radar's square (moved one pixel right and down). */
[[gnu::pure]] PixelRect
GetFlarmRect(unsigned position, unsigned geometry, bool landscape,
             const PixelRect &infobox_area, const PixelRect &main_rect,
             unsigned size) noexcept;

/** What the FLARM radar gauge does at a tick. */
enum class GaugeChange : std::uint8_t { HIDE, SHOW, KEEP };

struct TrafficGaugeState {
  bool force = false, enabled = false, have_traffic = false;
  /** the UI state's suppress flag */
  bool blanked = false;
  /** the "Traffic" page is shown */
  bool traffic_page = false;
  bool flarm_available = false;
  unsigned alarm_level = 0;
  bool dialog_open = false;
  /** a target closer than 4000 m */
  bool near_target = false;
};

/**
 * The FLARM radar's visibility; @p suppress (the pilot hid it) ends
 * with a FLARM alarm.
 */
GaugeChange
UpdateTrafficGauge(const TrafficGaugeState &s, bool &suppress) noexcept;

/** The thermal assistant shows while circling, unless its page is
    shown. */
[[gnu::const]] constexpr bool
IsThermalAssistantVisible(bool circling, bool ta_page) noexcept
{
  return circling && !ta_page;
}

/** How far @p main lies inside the map's position @p p on each edge. */
struct Inset {
  int left, top, right, bottom;
};

[[gnu::pure]] Inset
GetMapInset(const PixelRect &p, const PixelRect &main) noexcept;

} // namespace MainLayout
