#pragma once

#include "AirspaceClass.hpp"
#include "NotamSettings.hpp"

#include <array>
#include <cstdint>

/**
 * The airspace part of the computer settings; the airspace warning
 * manager takes it over whole.
 */
struct AirspaceWarningConfig {
  /** "AirspaceWarn" */
  bool enable_warnings;

  /** "WarnTime": how long before an incursion the pilot is warned, s */
  std::uint32_t warning_time;

  /** "RepetitiveSound" */
  bool repetitive_sound;

  /** "AcknowledgementTime": an acknowledged warning is quiet this long, s */
  std::uint32_t acknowledgement_time;

  /** "AltMargin", metres */
  std::uint32_t altitude_warning_margin;

  /** "AirspaceWarning<class>" */
  std::array<bool, AIRSPACECLASSCOUNT> class_warnings;

  /** "AirspaceClearance<class>" */
  std::array<bool, AIRSPACECLASSCOUNT> class_clearances;

  NotamSettings notam;

  void SetDefaults() noexcept;

  bool IsClassEnabled(AirspaceClass c) const noexcept {
    return class_warnings[unsigned(c)];
  }
};
