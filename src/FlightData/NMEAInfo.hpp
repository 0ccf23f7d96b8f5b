#pragma once

#include "DeviceInfo.hpp"
#include "ExternalSettings.hpp"
#include "GPSState.hpp"
#include "SensorStates.hpp"
#include "SwitchState.hpp"
#include "Validity.hpp"
#include "FLARM/FlarmData.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "TaskGlide/SpeedVector.hpp"

#include <cstdint>
#include <optional>

/**
 * Everything one source (a device slot, the simulator, the replay) has
 * reported, each value with the stamp of its arrival.  A value whose stamp
 * is invalid means nothing.  A plain value: copied whole between threads.
 *
 * Default construction leaves the record undefined; call Reset().
 */
struct NMEAInfo {
  /**
   * Seconds of the program clock (ProgramClockSeconds()) at the last
   * update; every stamp of this record is taken from it.
   */
  double clock;

  /** The source delivered anything recently. */
  Validity alive;

  GPSState gps;

  AccelerationState acceleration;

  RotationRatesState rotation_rates;

  AttitudeState attitude;

  Validity location_available;
  GeoPoint location;

  Validity track_available;
  /** True course over ground. */
  Angle track;

  /** The airspeeds were measured (or received) rather than estimated. */
  bool airspeed_real;

  Validity ground_speed_available;

  /** Guards both airspeeds. */
  Validity airspeed_available;

  /** m/s */
  double ground_speed;

  /** m/s */
  double true_airspeed;

  /** m/s */
  double indicated_airspeed;

  Validity gps_altitude_available;
  /** Metres above mean sea level. */
  double gps_altitude;

  Validity ellipsoid_altitude_available;
  /** Metres above the WGS84 ellipsoid. */
  double ellipsoid_altitude;

  AtmosphericPressure static_pressure;
  Validity static_pressure_available;

  AtmosphericPressure pitot_pressure;
  Validity pitot_pressure_available;

  AtmosphericPressure dynamic_pressure;
  Validity dynamic_pressure_available;

  /** The pressure sensor's calibration as an instrument reports it. */
  double sensor_calibration_offset;
  double sensor_calibration_factor;
  Validity sensor_calibration_available;

  Validity baro_altitude_available;
  /** Barometric altitude above the QNH level, metres. */
  double baro_altitude;

  /** Altitude in the standard atmosphere (1013.25 hPa), metres. */
  double pressure_altitude;
  Validity pressure_altitude_available;

  /**
   * The pressure altitude that a connected FLARM receives and records in
   * its own flight log, metres.
   */
  double igc_altitude;
  Validity igc_altitude_available;

  /**
   * The barometric (pressure) altitude came from a weak source, which any
   * other source may replace.  Reset() leaves these flags alone.
   */
  bool baro_altitude_weak = false;
  bool pressure_altitude_weak = false;

  Validity time_available;
  /** Seconds since midnight UTC (continuous across midnight once merged). */
  double time;

  /** Guarded by #time_available (the date may be missing). */
  BrokenDateTime date_time_utc;

  Validity noncomp_vario_available;
  Validity total_energy_vario_available;
  Validity netto_vario_available;

  /** m/s, positive up */
  double noncomp_vario;
  double total_energy_vario;
  double netto_vario;

  ExternalSettings settings;

  Validity external_wind_available;
  SpeedVector external_wind;

  Validity external_instantaneous_wind_available;
  SpeedVector external_instantaneous_wind;

  Validity temperature_available;
  /** Outside air temperature, kelvin. */
  double temperature;

  Validity variation_available;
  /** Magnetic variation, east positive. */
  Angle magnetic_variation;

  Validity humidity_available;
  /** Relative humidity, percent. */
  double humidity;

  /** A further engine value shown with the engine group of the device list. */
  Validity engine_value1_available;
  float engine_value1;

  Validity engine_revolutions_available;
  /** Revolutions per second. */
  float engine_revolutions;

  Validity cylinder_head_temperature_available;
  /** Kelvin */
  double cylinder_head_temperature;

  Validity exhaust_gas_temperature_available;
  /** Kelvin */
  double exhaust_gas_temperature;

  Validity heart_rate_available;
  /** Beats per minute. */
  unsigned heart_rate;

  Validity blood_oxygen_available;
  /** Percent */
  unsigned blood_oxygen;

  Validity engine_noise_level_available;
  /** As a flight recorder reports it. */
  unsigned engine_noise_level;

  Validity voltage_available;
  double voltage;

  Validity battery_level_available;
  /** Percent */
  double battery_level;

  SwitchState switch_state;

  /** As a variometer reports it after its acceleration values. */
  double stall_ratio;
  Validity stall_ratio_available;

  DeviceInfo device;

  /** An instrument behind the one connected. */
  DeviceInfo secondary_device;

  FlarmData flarm;

  /** Sets #clock to the program clock; every writer of a record uses it. */
  void UpdateClock() noexcept;

  /** Everything invalid; #clock is the program clock. */
  void Reset() noexcept;

  /** Copies the date (with the day of week); no stamp changes. */
  void SetDate(const BrokenDate &date) noexcept;

  /**
   * Stores the time of day, stamps it and sets the broken-down time from it
   * (modulo one day).  A time that is not a finite number is refused.
   */
  void SetTimeOfDay(double seconds) noexcept;

  /** The first valid of pressure, barometric and GPS altitude. */
  [[gnu::pure]] std::optional<double> GetAnyAltitude() const noexcept;

  /**
   * A measured true airspeed; the indicated one follows from the density at
   * GetAnyAltitude() (equal without an altitude).
   */
  void ProvideTrueAirspeed(double tas) noexcept;

  /** A measured indicated airspeed; see ProvideTrueAirspeed(). */
  void ProvideIndicatedAirspeed(double ias) noexcept;

  void ProvideTrueAirspeedWithAltitude(double tas, double altitude) noexcept;
  void ProvideIndicatedAirspeedWithAltitude(double ias, double altitude) noexcept;

  void ProvideTrueAirspeedAtAltitude(double tas, double altitude) noexcept {
    ProvideTrueAirspeedWithAltitude(tas, altitude);
  }

  void ProvideIndicatedAirspeedAtAltitude(double ias, double altitude) noexcept {
    ProvideIndicatedAirspeedWithAltitude(ias, altitude);
  }

  /**
   * A strong pressure altitude.  Replacing a weak one drops the FLARM
   * altitude that came with it.
   */
  void ProvidePressureAltitude(double value) noexcept;

  /** A strong barometric altitude. */
  void ProvideBaroAltitudeTrue(double value) noexcept;

  /**
   * The altitude of the Garmin altitude sentence, a weak source: with a FLARM
   * present it is a pressure altitude (and the FLARM's logger altitude),
   * otherwise a barometric altitude.  It never replaces a strong value.
   */
  void ProvideGarminAltitude(double value, bool flarm_present) noexcept;

  /**
   * Fills every value this record lacks from @p other (a source of lower
   * priority).  Nothing happens when @p other is not alive.
   */
  void Complement(const NMEAInfo &other) noexcept;

  /** Clears every value that is older than its maximum age at #clock. */
  void Expire() noexcept;

  /**
   * Notices a silent source: renews #clock, lets #alive and the time expire
   * after 10 s, and drops position and traffic with #alive.
   */
  void ExpireWallClock() noexcept;

  /** ExpireWallClock() at program clock @p now. */
  void ExpireWallClock(double now) noexcept;
};
