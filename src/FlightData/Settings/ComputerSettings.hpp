#pragma once

#include "AirspaceWarningConfig.hpp"
#include "Plane.hpp"
#include "TrackingSettings.hpp"
#include "WeatherSettings.hpp"
#include "FlightData/FLARM/FlarmId.hpp"
#include "FlightData/Validity.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Time/UTCOffset.hpp"
#include "Foundation/Util/RadioFrequency.hpp"
#include "Foundation/Util/StaticString.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/SpeedVector.hpp"
#include "TaskGlide/TaskBehaviour.hpp"

#include <cstdint>

struct WindSettings {
  /** "AutoWind" bit 0 */
  bool circling_wind;

  /** "AutoWind" bit 1 */
  bool zig_zag_wind;

  /** "ExternalWind": use the wind an instrument reports */
  bool external_wind;

  /** the wind the pilot entered; invalid when none */
  Validity manual_wind_available;
  SpeedVector manual_wind;

  void SetDefaults() noexcept;

  /** The "AutoWind" bit set. */
  constexpr unsigned GetLegacyAutoWindMode() const noexcept {
    return (circling_wind ? 1u : 0u) | (zig_zag_wind ? 2u : 0u);
  }

  constexpr void SetLegacyAutoWindMode(unsigned mode) noexcept {
    circling_wind = (mode & 1) != 0;
    zig_zag_wind = (mode & 2) != 0;
  }
};

struct PolarSettings {
  /** "PolarDegradation": 0.5..1, applied on top of the bugs */
  double degradation_factor;

  /** the bugs factor the pilot set (1 = clean) */
  double bugs;

  /** the polar of the task and glide computations */
  GlidePolar glide_polar_task;

  /** ballast is being dumped */
  bool ballast_timer_active;

  /** "AutoBugs" */
  bool auto_bugs;

  PolarSettings() noexcept :glide_polar_task(0) {}

  void SetDefaults() noexcept;

  /** The glide polar's bugs after a change of #bugs or the degradation. */
  void ApplyBugs() noexcept {
    glide_polar_task.SetBugs(degradation_factor * bugs);
  }
};

struct TeamCodeSettings {
  /** "TeamcodeRefWaypoint"; -1 = none */
  int team_code_reference_waypoint;

  /** the team mate's FLARM id and call sign */
  FlarmId team_flarm_id;
  StaticString<4> team_flarm_callsign;

  /** the teammate's team code as typed; empty when none */
  StaticString<12> team_code;

  void SetDefaults() noexcept;
};

/** How the speed command switches between cruise and circling. */
enum class SpeedCommandSwitch : std::uint8_t {
  AUTOMATIC = 0,
  EXTERNAL_TRIGGER = 1,
  SPEED_COMMAND = 2,
};

struct CirclingSettings {
  /** "SpeedCommandSwitch", 0..2 */
  SpeedCommandSwitch speed_command_switch;

  /** "CruiseToCirclingModeSwitchThreshold" */
  double cruise_to_circling_mode_switch_threshold;

  /** "CirclingToCruiseModeSwitchThreshold" */
  double circling_to_cruise_mode_switch_threshold;

  void SetDefaults() noexcept;
};

struct ContestSettings {
  /** contest scoring runs */
  bool enable;

  /** "PredictContest" */
  bool predict;

  /** "OLCRules" */
  std::uint8_t contest;

  /** "ContestEnumLayout": the numbering of the stored rules */
  unsigned enum_layout;

  /** the plane's handicap, percent */
  unsigned handicap;

  static constexpr std::uint8_t DEFAULT_RULES = 9;

  /** The numbering in which the rules are stored now. */
  static constexpr unsigned CURRENT_ENUM_LAYOUT = 2;

  void SetDefaults() noexcept;
};

/** When the logger starts by itself. */
enum class AutoLogger : std::uint8_t {
  ON = 0,
  START_ONLY = 1,
  OFF = 2,
};

struct WeGlideSettings {
  /** "WeGlideEnabled" */
  bool enabled;

  /** "WeGlideAutomaticUpload" */
  bool automatic_upload;

  /** "WeGlidePilotID" */
  std::uint32_t pilot_id;

  /** "WeGlidePilotBirthDate"; BrokenDate::Invalid() when not set */
  BrokenDate pilot_birthdate;

  /** "WeGlideApiUrl": the service's address, no trailing slash; on no
      settings page */
  StaticString<128> api_base_url;

  static constexpr const char *DEFAULT_API_BASE_URL =
    "https://api.weglide.org/v1";

  void SetDefaults() noexcept;
};

struct LoggerSettings {
  /** "LoggerTimeStepCruise", "LoggerTimeStepCircling", seconds */
  unsigned time_step_cruise, time_step_circling;

  /** "AutoLogger" */
  AutoLogger auto_logger;

  /** "LoggerID" */
  StaticString<32> logger_id;

  /** "PilotName", "CoPilotName" */
  StaticString<64> pilot_name, copilot_name;

  /** "CrewWeightTemplate", kg */
  unsigned crew_mass_template;

  /** "EnableFlightLogger", "EnableNMEALogger" */
  bool enable_flight_logger, enable_nmea_logger;

  /** "Recorder1", "Recorder2" */
  StaticString<16> recorder1, recorder2;

  /** "Recorder1Device", "Recorder2Device": device slot 1..10, 0 = none */
  std::uint8_t recorder1_device, recorder2_device;

  WeGlideSettings weglide;

  void SetDefaults() noexcept;
};

struct RadioSettings {
  RadioFrequency active_frequency, standby_frequency;
  StaticString<32> active_name, standby_name;

  /** the transponder code, 0..4095; 4096 = none */
  unsigned transponder_code;
  std::uint8_t transponder_mode;

  static constexpr unsigned NO_TRANSPONDER_CODE = 4096;

  void SetDefaults() noexcept;
};

/**
 * Everything that steers the calculations.  A plain value: copied into
 * the device blackboard, the calculation thread and the UI blackboard.
 */
struct ComputerSettings {
  WindSettings wind;

  PolarSettings polar;

  TeamCodeSettings team_code;

  /** "HomeWaypoint"; -1 = none */
  int home_waypoint;

  /** "HomeLocation" */
  bool home_location_available;
  GeoPoint home_location;

  /* final glide */

  /** "FinalGlideTerrain" */
  std::uint8_t final_glide_terrain;

  /** "BlockSpeedToFly" */
  bool block_stf_enabled;

  /** "EnableNavBaroAltitude" */
  bool nav_baro_altitude_enabled;

  CirclingSettings circling;

  /** "WaveAssistant" */
  bool wave_assistant;

  /** "AverEffTime" */
  int average_eff_time;

  /* time */

  /** "SetSystemTimeFromGPS" */
  bool set_system_time_from_gps;

  /** "LocalTimeSource", "TimeZone", "UTCOffsetSigned" */
  UTCOffsetSetting utc_offset;

  /* pressure */

  AtmosphericPressure pressure;
  Validity pressure_available;

  /** the forecast maximum temperature, kelvin */
  double forecast_temperature;

  /** where the radial to ATC is measured from; invalid when unset */
  GeoPoint atc_reference;

  /** the declination the radial to ATC is corrected by */
  Angle atc_declination;

  AirspaceWarningConfig airspace;

  TaskBehaviour task;

  ContestSettings contest;

  LoggerSettings logger;

  TrackingSettings tracking;

  WeatherSettings weather;

  RadioSettings radio;

  /** the glider in use */
  Plane plane;

  /** A record with the defaults. */
  ComputerSettings() noexcept {
    SetDefaults();
  }

  /** Defaults for every part, before a profile is read. */
  void SetDefaults() noexcept;

  /** The UTC offset of the settings in effect now. */
  RoughTimeDelta GetUTCOffset() const noexcept {
    return utc_offset.offset;
  }
};
