#pragma once

/** Glide settings carried with the MacCready solver. */
struct GlideSettings {
  /** Let the final glide allow for the drift while climbing. */
  bool predict_wind_drift;

  void SetDefaults() noexcept { predict_wind_drift = true; }
};
