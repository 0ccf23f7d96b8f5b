#pragma once

#include "Unit.hpp"

/** The user's unit for each quantity; stored and compared byte by byte. */
struct UnitSetting {
  Unit distance_unit;
  Unit altitude_unit;
  Unit temperature_unit;
  Unit speed_unit;
  Unit vertical_speed_unit;
  Unit wind_speed_unit;
  Unit task_speed_unit;
  Unit pressure_unit;
  Unit wing_loading_unit;
  Unit mass_unit;
  Unit rotation_unit;

  /** The unit of a group; Unit::UNDEFINED for a group without one. */
  constexpr Unit GetByGroup(UnitGroup group) const noexcept {
    switch (group) {
    case UnitGroup::DISTANCE: return distance_unit;
    case UnitGroup::ALTITUDE: return altitude_unit;
    case UnitGroup::TEMPERATURE: return temperature_unit;
    case UnitGroup::HORIZONTAL_SPEED: return speed_unit;
    case UnitGroup::VERTICAL_SPEED: return vertical_speed_unit;
    case UnitGroup::WIND_SPEED: return wind_speed_unit;
    case UnitGroup::TASK_SPEED: return task_speed_unit;
    case UnitGroup::PRESSURE: return pressure_unit;
    case UnitGroup::WING_LOADING: return wing_loading_unit;
    case UnitGroup::MASS: return mass_unit;
    case UnitGroup::ROTATION: return rotation_unit;
    case UnitGroup::NONE: break;
    }

    return Unit::UNDEFINED;
  }

  constexpr bool operator==(const UnitSetting &) const noexcept = default;
};

static_assert(sizeof(UnitSetting) == 11);
