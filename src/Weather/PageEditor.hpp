#pragma once

#include "FlightData/Settings/PageSettings.hpp"

#include <cstdint>
#include <string_view>

class Button;

/**
 * Sets the page up for a weather overlay of @p kind with the controls bar
 * under the map: an invalid layout becomes a fresh valid one, a main area
 * that is no map becomes the map, the fields of other kinds are reset.
 */
void
SetWeatherOverlay(PageLayout &layout, std::uint8_t kind, int rasp_field,
                  std::string_view skysight_layer) noexcept;

/** Copies the fields of @p from's kind into @p to, then normalises. */
void
CopyWeatherFields(PageLayout &to, const PageLayout &from) noexcept;

/** A valid map page in use (a map page is main area 0, 4 or 5). */
[[gnu::pure]] bool
HasWeatherOverlay(const PageLayout &layout) noexcept;

/**
 * The page that a weather settings panel edits: what it shows
 * (`edited`) beside the page as last loaded (`baseline`).
 */
class WeatherPageEditor {
public:
  PageLayout edited, baseline;

  WeatherPageEditor() noexcept {
    edited.SetUndefined();
    baseline.SetUndefined();
  }

  /**
   * From the current page when it is a map page with this kind;
   * otherwise a fresh map page with the kind against a baseline without
   * overlay, so that the panel shows pending changes.
   */
  void Load(std::uint8_t kind, const char *skysight_layer = nullptr) noexcept;

  [[gnu::pure]] bool HasPendingChanges() const noexcept;

  /**
   * Puts the edited overlay on the current page; another kind there
   * removes the forecast overlays of every other page.  Saves the pages
   * and applies the current page again.
   *
   * @return whether it applied
   */
  bool ApplyToPage();

  /** Appends a page with the edited overlay while fewer than 8 exist. */
  bool AddPage(Button *apply, Button *add_page);

  /** "Apply to page" while there are pending changes; "Add page" while a
      page may be added. */
  void UpdateButtonStates(Button *apply, Button *add_page) const noexcept;

  [[gnu::pure]] bool CanAddPage() const noexcept;
};
