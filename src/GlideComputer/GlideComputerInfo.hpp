#pragma once

#include "CirclingInfo.hpp"
#include "FlightData/Validity.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Time/SunEphemeris.hpp"
#include "Task/Route/RoutePoint.hpp"

#include <array>
#include <cstdint>

/** The last 30 brutto and netto vario samples, oldest first. */
struct VarioHistory {
  static constexpr unsigned CAPACITY = 30;

  std::array<double, CAPACITY> brutto, netto;
  unsigned size;
  Validity available;

  void Clear() noexcept {
    size = 0;
    available.Clear();
  }

  void Push(double b, double n) noexcept {
    if (size == CAPACITY) {
      std::copy(brutto.begin() + 1, brutto.end(), brutto.begin());
      std::copy(netto.begin() + 1, netto.end(), netto.begin());
      --size;
    }
    brutto[size] = b;
    netto[size] = n;
    ++size;
  }
};

/**
 * The glide computer's results beyond the calculated record that the
 * blackboards carry: written by the calculation thread, read through the
 * glide computer by its owner.  A plain value.
 */
struct GlideComputerInfo {
  /** local date and time; the date is all zero when the UTC date is not
      plausible */
  BrokenDateTime date_time_local;
  bool date_time_local_available;

  bool terrain_valid;
  /** metres; 0 when not valid */
  double terrain_altitude;

  SunEphemeris::Result sun_data;
  Validity sun_data_available;

  /** of the polar at the current airspeed; negative when sinking, 0 when
      unknown */
  double sink_rate;

  double gr, cruise_gr, average_gr, ld_vario;

  /** 30-second averages */
  double average, netto_average;

  std::array<double, 100> vario_by_speed_sum;
  std::array<unsigned, 100> vario_by_speed_count;

  /** current leg / next leg and the reverse; -1 when unknown */
  std::array<double, 2> next_legs_equivalent_climb;

  CirclingInfo circling;

  /** m/s, positive against the glider */
  double head_wind;
  Validity head_wind_available;

  VarioHistory vario_history;

  double working_band_floor, working_band_ceiling;

  double vario_scale_positive, vario_scale_negative;

  /** the terrain base height of the reach */
  double terrain_base;
  bool terrain_base_valid;

  double speed_to_fly;
  bool speed_to_fly_available;

  static constexpr unsigned MAX_ROUTE_POINTS = 64;
  std::array<AGeoPoint, MAX_ROUTE_POINTS> planned_route;
  unsigned planned_route_size;

  /** where the direct glide first meets terrain; invalid when none */
  GeoPoint terrain_warning_location;

  void Reset() noexcept;
};
