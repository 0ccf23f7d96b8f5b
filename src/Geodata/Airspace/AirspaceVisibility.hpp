#pragma once

#include "TaskGlide/AircraftState.hpp"

struct AirspaceRendererSettings;
struct AirspaceWarningConfig;
class AbstractAirspace;

/**
 * The map's display filter: an airspace is shown when its class (or
 * type) is switched on and its altitudes pass the altitude mode.
 */
class AirspaceVisibility {
  const AirspaceRendererSettings &renderer_settings;
  const AirspaceWarningConfig &computer_settings;
  const AircraftState state;

public:
  /** the values of the renderer settings' altitude mode */
  enum class AltitudeMode : unsigned {
    ALL_ON = 0,
    CLIP = 1,
    AUTO = 2,
    ALL_BELOW = 3,
    INSIDE = 4,
    ALL_OFF = 5,
  };

  AirspaceVisibility(const AirspaceRendererSettings &_renderer_settings,
                     const AirspaceWarningConfig &_computer_settings,
                     const AircraftState &_state) noexcept
    :renderer_settings(_renderer_settings),
     computer_settings(_computer_settings), state(_state) {}

  [[gnu::pure]] bool IsClassVisible(const AbstractAirspace &airspace) const noexcept;
  [[gnu::pure]] bool IsAltitudeVisible(const AbstractAirspace &airspace) const noexcept;

  bool operator()(const AbstractAirspace &airspace) const noexcept {
    return IsClassVisible(airspace) && IsAltitudeVisible(airspace);
  }
};
