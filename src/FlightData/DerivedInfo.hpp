#pragma once

#include "CirclingInfo.hpp"
#include "ContestStatistics.hpp"
#include "FlightScore.hpp"
#include "ClimbInfo.hpp"
#include "ThermalBand.hpp"
#include "ThermalLocatorInfo.hpp"
#include "WaveInfo.hpp"
#include "FlyingState.hpp"
#include "Validity.hpp"
#include "VarioHistory.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/Util/StaticString.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Time/SunEphemeris.hpp"
#include "TaskGlide/AGeoPoint.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/SpeedVector.hpp"
#include "TaskGlide/TaskStats.hpp"

#include <array>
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

  /** Local date and time; the date is all zero when the UTC date is not
      plausible. */
  BrokenDateTime date_time_local;
  bool date_time_local_available;

  bool terrain_valid;
  /** Terrain height at the aircraft, metres; 0 when not valid. */
  double terrain_altitude;

  SunEphemeris::Result sun_data;
  Validity sun_data_available;

  /** Of the polar at the current airspeed; negative when sinking, 0 when
      unknown. */
  double sink_rate;

  /** Glide ratios; 999 when unknown, #average_gr 0 when unknown. */
  double gr, cruise_gr, average_gr, ld_vario;

  /** 30-second averages of the brutto and netto vario, m/s. */
  double average, netto_average;

  /** Netto vario summed and counted by airspeed, one slot per m/s. */
  std::array<double, 100> vario_by_speed_sum;
  std::array<unsigned, 100> vario_by_speed_count;

  /** Current leg / next leg and the reverse; -1 when unknown. */
  std::array<double, 2> next_legs_equivalent_climb;

  CirclingInfo circling;

  /** m/s, positive against the glider. */
  double head_wind;
  Validity head_wind_available;

  VarioHistory vario_history;

  /** The working band, metres. */
  double working_band_floor, working_band_ceiling;

  /** The range of the vario bar, m/s. */
  double vario_scale_positive, vario_scale_negative;

  /** The terrain base height of the reach, metres. */
  double terrain_base;
  bool terrain_base_valid;

  double speed_to_fly;
  bool speed_to_fly_available;

  /** The own team code from the reference waypoint; empty when none. */
  StaticString<12> own_team_code;

  /** The teammate (from the team code or FLARM): location and the
      vector from the aircraft. */
  bool teammate_available;
  GeoPoint teammate_location;
  GeoVector teammate_vector;

  /** The team code of the FLARM teammate's position. */
  bool flarm_teammate_code_available;
  StaticString<12> flarm_teammate_code;

  /** When the airspace warning list last changed. */
  Validity airspace_warnings;

  /** The task statistics of the active and of the ordered task. */
  TaskStats task_stats;
  TaskStats ordered_task_stats;

  /** Of the task manager's common statistics: some landable is reachable
      in final glide. */
  bool landable_reachable;

  /** The planned route to the next task point. */
  static constexpr unsigned MAX_ROUTE_POINTS = 64;
  std::array<AGeoPoint, MAX_ROUTE_POINTS> planned_route;
  unsigned planned_route_size;

  /** Where the direct glide first meets terrain; invalid when none. */
  GeoPoint terrain_warning_location;

  /** The active contest's published results. */
  ContestStatistics contest_stats;

  /** The log book's score of this flight. */
  FlightScore flight_score;

  /** The wind of the estimators; #wind is the effective one. */
  SpeedVector estimated_wind;
  Validity estimated_wind_available;

  /** Where #wind comes from. */
  enum class WindSource : std::uint8_t {
    NONE, MANUAL, CIRCLING, ZIGZAG, EXTERNAL,
  } wind_source;

  /** The climb going on while circling, else a copy of #last_thermal. */
  OneClimbInfo current_thermal;
  OneClimbInfo last_thermal;
  /** m/s; smoothed over the thermals */
  double last_thermal_average_smooth;

  /** The climb rate by height: this climb's and all climbs'. */
  ThermalBand thermal_band_current, thermal_band_accumulated;

  ThermalLocatorInfo thermal_locator;

  LiftDatabase lift_database;
  Validity lift_database_available;

  WaveResult wave;

  ConvectionInfo convection;

  /** A reset record. */
  DerivedInfo() noexcept;

  /** Everything unknown; the polar with MacCready 0, clean, no ballast. */
  void Reset() noexcept;
};
