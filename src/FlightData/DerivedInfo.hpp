#pragma once

#include "FlyingState.hpp"
#include "Validity.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Task/Glide/GlidePolar.hpp"
#include "Task/Glide/SpeedVector.hpp"

#include <cstdint>

/**
 * The calculated record: what the glide computer derives from the basic
 * record.  A plain value copied whole from the calculation thread to the
 * blackboards.
 */
struct DerivedInfo {
  FlyingState flight;

  /** The estimated wind. */
  SpeedVector wind;
  Validity wind_available;

  /** Height above the terrain, metres. */
  double altitude_agl;
  bool altitude_agl_valid;

  /** Height within the working band, 0 (floor) .. 1 (ceiling). */
  double working_band_fraction;

  /** The QNH found on the ground. */
  AtmosphericPressure auto_qnh;
  Validity auto_qnh_available;

  /** Ground elevation at the aircraft that goes with #auto_qnh, metres. */
  double elevation;
  Validity elevation_available;

  /** The MacCready value set by the automatic MacCready, m/s. */
  double auto_mac_cready;
  Validity auto_mac_cready_available;

  /**
   * The kind of the active task: 0 none, 1 ordered, 2 abort, 3 goto.  Its
   * changes decide when the active waypoint goes to the instruments.
   */
  std::uint8_t task_mode;

  /** The polar of the task manager. */
  GlidePolar glide_polar_task;

  /** A reset record. */
  DerivedInfo() noexcept;

  /** Everything unknown; the polar with MacCready 0, clean, no ballast. */
  void Reset() noexcept;
};
