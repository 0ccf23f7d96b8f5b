#pragma once

#include <memory>

struct PageLayout;
class Widget;

/**
 * Connects the weather overlays to the pages, the main window and the
 * map: the weather library's hooks, the map's RASP stage, the page
 * titles' overlay part and the "WeatherOverlay" event.
 */
void
InstallWeatherHooks() noexcept;

/** The controls bar of a page with bottom area 2; null when the page's
    overlay has no controls model. */
std::unique_ptr<Widget>
CreateWeatherBottomWidget(const PageLayout &layout);

/** Start-up: the RASP store of the configured or the default file on
    the map, and the kinds' parts of the frame registered. */
void
StartWeatherOverlays();

/** Shutdown: the map's RASP store and renderer go before the map. */
void
StopWeatherOverlays() noexcept;
