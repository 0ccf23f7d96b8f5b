#pragma once

#include <cstdint>

/** The weather overlay kind of a map page (its "Overlay" field). */
enum class WeatherOverlayKind : std::uint8_t {
  NONE = 0,
  RASP = 1,
  EDL = 2,
  XCTHERM = 3,
  SKYSIGHT = 4,
  RAIN_RADAR = 5,
  SATELLITE = 6,
};

/** Codes above this are no overlay (7 may be stored by older pages). */
constexpr std::uint8_t MAX_WEATHER_OVERLAY_KIND = 6;

/** The forecast kinds (RASP, EDL, XC Therm, SkySight) have a time, a
    field and a controls bar. */
[[gnu::const]] constexpr bool
IsForecastOverlay(std::uint8_t kind) noexcept
{
  return kind >= 1 && kind <= 4;
}
