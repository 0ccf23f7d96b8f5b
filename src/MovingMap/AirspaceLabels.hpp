#pragma once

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

