#pragma once

#include "Foundation/Util/StaticString.hpp"

#include <cstdint>

/** What the NOTAM feature fetches and which NOTAMs it shows. */
struct NotamSettings {
  /** "NOTAMEnabled" */
  bool enabled;

  /** "NOTAMRadius": the circle around the aircraft that is fetched, km */
  std::uint32_t radius_km;

  /** "NOTAMRefreshInterval", minutes; 0 = no automatic refresh */
  std::uint32_t refresh_interval_min;

  /** "NOTAMApiUrl"; empty = not configured */
  StaticString<128> api_base_url;

  /** "NOTAMShowOnlyEffective" */
  bool show_only_effective;

  /** "NOTAMShowIFR" */
  bool show_ifr;

  /** "NOTAMMaxRadius": larger circles are hidden, metres; 0 = no filter */
  std::uint32_t max_radius_m;

  /** "NOTAMHiddenQCodes": blank-separated Q-code prefixes to hide */
  StaticString<256> hidden_qcodes;

  static constexpr std::uint32_t MIN_RADIUS_KM = 1;
  static constexpr std::uint32_t MAX_RADIUS_KM = 185;
  static constexpr std::uint32_t MAX_REFRESH_INTERVAL_MIN = 240;

  /**
   * The NOTAM service's address (https, path "/notam.php").  Empty until
   * the NOTAM feature names its service: an empty address fetches
   * nothing.
   */
  static constexpr const char *DEFAULT_API_BASE_URL = "";

  void SetDefaults() noexcept;
};

/* the name the NOTAM feature uses */
using NOTAMSettings = NotamSettings;
