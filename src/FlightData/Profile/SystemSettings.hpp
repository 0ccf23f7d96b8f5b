#pragma once

#include <cstdint>
#include <string>

/**
 * The system configuration: settings that survive a change of profile,
 * kept in "system.prf" in the per-user settings directory.
 */
struct SystemSettings {
  /** "ZeplorBehaviour" */
  bool zeplor_behaviour = false;

  /** "DevicesInProfile": the device ports are kept in the profile */
  bool devices_in_profile = false;

  /** "LastProfile": the path of the profile used last */
  std::string last_profile;

  /** "CustomDPI": 0 for the display's own; otherwise 120..520 */
  std::uint32_t custom_dpi = 0;

  /** "TestVersions": offer test versions in the download lists */
  bool test_versions = false;

  /** "TouchScreen" */
  bool touch_screen = true;

  static constexpr std::uint32_t MIN_CUSTOM_DPI = 120;
  static constexpr std::uint32_t MAX_CUSTOM_DPI = 520;
};

/** The process-wide record (used on the UI thread). */
SystemSettings &
GetSystemSettings() noexcept;

/**
 * Resets the record to its defaults, then reads "system.prf"; a read
 * error ends the reading silently.
 */
void
LoadSystemSettings() noexcept;

/** Writes the record to "system.prf"; failures are logged. */
void
SaveSystemSettings() noexcept;
