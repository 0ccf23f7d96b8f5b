#pragma once

#include "FlarmId.hpp"
#include "FlightData/Validity.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <chrono>
#include <cstdint>

/**
 * One aircraft of the traffic list.  The FLARM traffic sentence fills the
 * relative values; the traffic computer of the merge thread completes the
 * name, the absolute position and altitude and the estimates.
 */
struct FlarmTraffic {
  /** Absolute position, when known (see location_available). */
  GeoPoint location;

  /** Degrees per second, as received; 0 when absent. */
  double turn_rate;

  /** m/s, as received; 0 when absent. */
  double climb_rate;

  /** m/s, averaged by the traffic computer. */
  double climb_rate_avg30s;

  /** Metres north of the own aircraft. */
  double relative_north;

  /** Metres east of the own aircraft. */
  double relative_east;

  /** Renewed with every report of this aircraft. */
  Validity valid;

  FlarmId id;

  /** Whole metres, computed by the traffic computer. */
  std::uint32_t distance;

  /** Radians × 4096; 0 when absent. */
  std::int16_t track;

  /** m/s × 64, at most 1023 m/s; 0 when absent. */
  std::uint16_t speed;

  /** Absolute altitude, metres, when known from elsewhere. */
  std::int16_t altitude;

  /** Metres above (positive) the own aircraft. */
  std::int16_t relative_altitude;

  /** Call sign looked up for the id. */
  StaticString<10> name;

  std::uint8_t alarm_level;

  /** Aircraft type 0..15 (FLARM numbering). */
  std::uint8_t type;

  /**
   * Where the report came from: 0 FLARM, 1 ADS-B, 3 ADS-R, 4 TIS-B,
   * 6 Mode-S; 7 OGN, 8 SkyLines and 9 the cloud are the online sources.
   */
  std::uint8_t source;

  /** 0 unknown, 1 random, 2 ICAO, 3 FLARM. */
  std::uint8_t id_type;

  std::int8_t rssi;

  /** Track, speed or climb rate was missing from the report. */
  bool stealth;

  bool no_track;

  /** The device gave an absolute location. */
  bool location_given;

  /** #location is known; cleared by every traffic report. */
  bool location_available;

  bool track_received, speed_received;

  /** The device gave an absolute altitude. */
  bool altitude_given;

  /** #altitude is known; cleared by every traffic report. */
  bool altitude_available;

  bool turn_rate_received, climb_rate_received;

  bool climb_rate_avg30s_available;

  bool rssi_available, source_available;
  /**
   * The report had no east component: the aircraft's bearing is unknown
   * (#relative_east holds 0 for the readers of the distance).  A real
   * east of 0 (due north or south) leaves this clear.
   */
  bool bearing_unknown;

  /** An entry older than this is removed from the list. */
  static constexpr std::chrono::seconds MAX_AGE{2};

  /** Is @p code one of the online sources 7, 8 and 9? */
  static constexpr bool IsOnlineSource(std::uint8_t code) noexcept {
    return std::uint8_t(code - 7) < 3;
  }

  constexpr bool IsOnline() const noexcept {
    return IsOnlineSource(source);
  }

  /** A fresh entry for @p id: everything zero, no name, no location. */
  void Clear(FlarmId _id) noexcept;
};

/* the "no bearing" flag took the record past 104 bytes */
static_assert(sizeof(FlarmTraffic) == 112);
