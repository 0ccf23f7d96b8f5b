#pragma once

#include "Foundation/Util/StaticString.hpp"

#include <array>
#include <cstdint>

/** One screen page: what the main area, the bottom and the map show. */
struct PageLayout {
  /** The weather overlay of the page ("Overlay"). */
  enum Overlay : std::uint8_t {
    OVERLAY_NONE = 0,
    OVERLAY_RASP = 1,
    OVERLAY_EDL = 2,
    OVERLAY_XCTHERM = 3,
    OVERLAY_SKYSIGHT = 4,
  };

  bool valid;

  /** "Main" */
  std::uint8_t main;

  /** the InfoBoxes are shown ("Layout" 2) */
  bool infobox_enabled;

  /** "InfoBoxMode": the set follows the flight mode */
  bool infobox_auto;

  /** "InfoBoxPanel", 0..7 */
  std::uint32_t infobox_panel;

  /** "BaseMap" */
  std::uint8_t base_map;

  /** "SkysightOverlay" */
  StaticString<64> skysight_overlay;

  /** "SkySightTime" */
  std::int64_t skysight_time;

  /** "Bottom" */
  std::uint8_t bottom;

  /** "Overlay", 0..6 */
  std::uint8_t overlay;

  /** "RaspField", "RaspTime", "EdlTime", "EdlIsobar", "XCThermLayer",
      "XCThermTime", "SatelliteLayer" */
  std::int32_t rasp_field, rasp_time, edl_time, edl_isobar;
  std::int32_t xctherm_layer, xctherm_time, satellite_layer;

  /** A page in use with InfoBoxes, no weather. */
  void SetDefaults() noexcept;

  /** An unused slot. */
  void SetUndefined() noexcept;

  /** Clears the SkySight overlay and its time. */
  void ClearSkySight() noexcept {
    skysight_overlay.clear();
    skysight_time = 0;
  }

  /** Keeps only the combinations of main area, bottom and overlay
      that the pages can show; run on every loaded, edited or applied
      layout. */
  void Normalise() noexcept;

  bool operator==(const PageLayout &other) const noexcept;
};

/** Is the main area map-like (0, 4 and 5)?  Only such a page keeps map
    overlays and a base map. */
[[gnu::const]] constexpr bool
IsMapLikeMain(std::uint8_t main) noexcept
{
  return main == 0 || main == 4 || main == 5;
}

/** The page list of the UI settings. */
struct PageSettings {
  static constexpr unsigned MAX_PAGES = 8;

  std::array<PageLayout, MAX_PAGES> pages;

  /** the pages in use are the first n */
  unsigned n_pages;

  /** "PagesDistinctZoom" */
  bool distinct_zoom;

  /** Two pages: one with InfoBoxes, one without. */
  void SetDefaults() noexcept;

  /** Moves the pages in use to the front and counts them. */
  void Compress() noexcept;
};
