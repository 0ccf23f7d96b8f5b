#pragma once

#include <cstdint>

struct AircraftState;
class AtmosphericPressure;

/** What a vertical limit is measured from. */
enum class AltitudeDatum : std::uint8_t {
  /** above the ground below the airspace */
  AGL = 0,
  /** above mean sea level */
  MSL = 1,
  /** a flight level: pressure altitude on the standard datum */
  STD = 2,
};

/**
 * One vertical limit (base or top) of an airspace.
 */
struct AirspaceAltitude {
  /**
   * Metres above mean sea level: the value of every comparison; for a
   * limit above ground the last computed one.
   */
  double altitude;

  /** The flight level (hundreds of feet of pressure altitude). */
  double flight_level;

  /** Metres above ground; 0 or below is the surface itself. */
  double altitude_above_terrain;

  AltitudeDatum reference;

  /** Feet per flight level, in metres. */
  static constexpr double kMetresPerFlightLevel = 30.4799999536704;

  /** A limit of @p metres above mean sea level. */
  static constexpr AirspaceAltitude MSL(double metres) noexcept {
    return {metres, 0, 0, AltitudeDatum::MSL};
  }

  /** A limit of @p metres above ground (its altitude is the same until
      the ground level is known). */
  static constexpr AirspaceAltitude AGL(double metres) noexcept {
    return {metres, 0, metres, AltitudeDatum::AGL};
  }

  /** A flight level; its altitude is the one of the standard atmosphere
      until a QNH is applied. */
  static constexpr AirspaceAltitude FlightLevel(double fl) noexcept {
    return {fl * kMetresPerFlightLevel, fl, 0, AltitudeDatum::STD};
  }

  /** The limit as the aircraft sees it: a limit above ground is measured
      from the terrain under the aircraft. */
  [[gnu::pure]] double GetAltitude(const AircraftState &state) const noexcept;

  /** Is the limit at least the aircraft's altitude minus the margin? */
  [[gnu::pure]] bool IsAbove(const AircraftState &state,
                             double margin = 0) const noexcept;

  /** Is the limit at most the aircraft's altitude plus the margin (the
      ground always is)? */
  [[gnu::pure]] bool IsBelow(const AircraftState &state,
                             double margin = 0) const noexcept;

  constexpr bool IsTerrain() const noexcept {
    return reference == AltitudeDatum::AGL && altitude_above_terrain <= 0;
  }

  /** Flight levels only: the altitude at which this level is reached
      with @p qnh. */
  void SetFlightLevel(AtmosphericPressure qnh) noexcept;

  /** Limits above ground only: terrain height plus the height above it. */
  void SetGroundLevel(double terrain_height) noexcept;
};
