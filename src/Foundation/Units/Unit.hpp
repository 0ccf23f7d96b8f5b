#pragma once

#include <cstdint>

/** Index into the unit table; the values are stored in profiles. */
enum class Unit : std::uint8_t {
  UNDEFINED = 0,
  KILOMETER = 1,
  NAUTICAL_MILES = 2,
  STATUTE_MILES = 3,
  KILOMETER_PER_HOUR = 4,
  KNOTS = 5,
  STATUTE_MILES_PER_HOUR = 6,
  METER_PER_SECOND = 7,
  FEET_PER_MINUTE = 8,
  METER = 9,
  FEET = 10,
  FLIGHT_LEVEL = 11,
  KELVIN = 12,
  DEGREES_CELCIUS = 13,
  DEGREES_FAHRENHEIT = 14,
  HECTOPASCAL = 15,
  MILLIBAR = 16,
  TORR = 17,
  INCH_MERCURY = 18,
  KG_PER_M2 = 19,
  LB_PER_FT2 = 20,
  KG = 21,
  LB = 22,
  PERCENT = 23,
  GRADIENT = 24,
  VOLT = 25,
  HZ = 26,
  RPM = 27,
  LITER = 28,

  /** the number of units, not a unit */
  COUNT
};

/** The quantities whose unit the user chooses. */
enum class UnitGroup : std::uint8_t {
  NONE = 0,
  DISTANCE = 1,
  ALTITUDE = 2,
  TEMPERATURE = 3,
  HORIZONTAL_SPEED = 4,
  VERTICAL_SPEED = 5,
  WIND_SPEED = 6,
  TASK_SPEED = 7,
  PRESSURE = 8,
  WING_LOADING = 9,
  MASS = 10,
  ROTATION = 11,
};
