#pragma once

#include <string>

struct AirspaceAltitude;
struct AirspaceRendererSettings;

/** Which labels a frame shows. */
struct AirspaceLabelChoice {
  bool airspaces = false, notams = false;

  constexpr bool Any() const noexcept { return airspaces || notams; }
};

/**
 * Airspace labels up to a screen width of 100 km when selected; NOTAM
 * labels up to a map scale of 4000 m when switched on.
 */
[[gnu::pure]] AirspaceLabelChoice
ChooseAirspaceLabels(const AirspaceRendererSettings &settings,
                     double screen_width_metres, double map_scale) noexcept;

/** A limit as the label shows it: "GND", "FL95", "1500 m", "300 m AGL". */
[[gnu::pure]] std::string
FormatAirspaceLimit(const AirspaceAltitude &altitude);
