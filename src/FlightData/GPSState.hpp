#pragma once

#include "Validity.hpp"

#include <cstdint>

/** What a GPS receiver says about its fix. */
struct GPSState {
  static constexpr unsigned MAX_SATELLITES = 12;

  /** The fix quality as received (GGA quality indicator); 0 = no fix. */
  std::uint8_t fix_quality;
  Validity fix_quality_available;

  int satellites_used;
  Validity satellites_used_available;

  int satellite_ids[MAX_SATELLITES];
  Validity satellite_ids_available;

  /** Dilutions of precision; -1 means unknown. */
  double hdop, pdop, vdop;

  /** The fixes come from a real receiver. */
  bool real;

  /** The fixes come from a replayed file. */
  bool replay;

  /** The fixes come from the built-in simulator. */
  bool simulator;

  /** The fixes come from the host's own receiver; the GGA parser clears it. */
  bool internal_gps;

  /**
   * No fix, no stamps, unknown dilutions, no source flags.  The satellite
   * count and ids are left as they are (their stamps are cleared).
   */
  void Reset() noexcept;

  /** Fix quality and satellites used expire after 5 s, the ids after 60 s. */
  void Expire(double clock) noexcept;
};
