#pragma once

#include "Foundation/Util/StaticString.hpp"
#include "TaskGlide/PolarCoefficients.hpp"

/** The glider in use, as a plane file describes it. */
struct Plane {
  StaticString<32> registration;
  StaticString<6> competition_id;
  StaticString<32> type;
  StaticString<32> polar_name;

  PolarShape polar_shape;

  /** kg */
  double reference_mass;

  /** kg */
  double empty_mass;

  /** kg */
  double dry_mass;

  /** litres */
  double max_ballast;

  /** kg; 0 = unknown */
  double max_takeoff_mass;

  /** m/s */
  double max_speed;

  /** m² */
  double wing_area;

  /** seconds to empty the ballast */
  unsigned dump_time;

  /** percent */
  unsigned handicap;

  unsigned weglide_aircraft_type;

  /** the record came from a plane file */
  bool loaded;
};
