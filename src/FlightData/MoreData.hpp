#pragma once

#include "NMEAInfo.hpp"

/**
 * The basic record: the merged sensor record plus what the merge thread's
 * basic computer derives right after each merge.  The merge never touches
 * the added fields.  Copied whole, byte for byte.
 */
struct MoreData : NMEAInfo {
  /** baro_altitude when usable, else gps_altitude; see HasAltitude(). */
  double nav_altitude;

  /** Kinetic energy of the true airspeed as height, metres. */
  double energy_height;

  /** nav_altitude + energy_height */
  double te_altitude;

  /** m/s: altitude change between fixes, or the non-compensated vario. */
  double gps_vario;
  Validity gps_vario_available;

  /** m/s: total_energy_vario when valid, else gps_vario. */
  double brutto_vario;
  Validity brutto_vario_available;

  /** The brutto vario through the vario filter. */
  double filtered_brutto_vario;
  Validity filtered_brutto_vario_available;

  /** The netto vario through the vario filter. */
  double filtered_netto_vario;
  Validity filtered_netto_vario_available;

  /** Speed to fly of the audio vario, m/s. */
  double speed_to_fly;
  Validity speed_to_fly_available;

  /** Does #nav_altitude mean anything (a barometric or GPS altitude)? */
  bool HasAltitude() const noexcept {
    return baro_altitude_available || gps_altitude_available;
  }

  /** The added values zero and invalid, netto_vario 0, then NMEAInfo::Reset(). */
  void Reset() noexcept;
};
