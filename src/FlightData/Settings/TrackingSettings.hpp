#pragma once

#include <cstdint>

/**
 * The live-tracking settings.  Only what the settings loader and the
 * traffic merge need so far; the tracking feature adds its own groups.
 */
struct TrackingSettings {
  struct Cloud {
    /** "CloudEnabled": 0 off, 1 on, 2 not decided yet */
    std::uint8_t enabled;

    /** "CloudShowTraffic" */
    bool show_traffic;

    /** "CloudShowThermals" */
    bool show_thermals;

    void SetDefaults() noexcept {
      enabled = 2;
      show_traffic = true;
      show_thermals = true;
    }
  } cloud;

  void SetDefaults() noexcept {
    cloud.SetDefaults();
  }
};
