#pragma once

#include "Unit.hpp"
#include "UnitSetting.hpp"

/*
 * Values are kept in system units (metres, metres per second, kelvin,
 * hectopascal, kg/m², kilograms, hertz) and converted to the user's units
 * only for display and entry.
 */
namespace Units {

/** The factor and offset of a unit: a system value v is shown as v × factor + offset. */
struct UnitDescriptor {
  /** UTF-8, not translated; null for Unit::UNDEFINED */
  const char *name;
  double factor;
  double offset;
};

/** The table row of @p unit; a value out of the table gives the row of Unit::UNDEFINED. */
const UnitDescriptor &
GetDescriptor(Unit unit) noexcept;

inline const char *
GetUnitName(Unit unit) noexcept
{
  return GetDescriptor(unit).name;
}

inline double
ToUserUnit(double value, Unit unit) noexcept
{
  const auto &d = GetDescriptor(unit);
  return value * d.factor + d.offset;
}

inline double
ToSysUnit(double value, Unit unit) noexcept
{
  const auto &d = GetDescriptor(unit);
  return (value - d.offset) / d.factor;
}

/*
 * The process-wide current setting.  It is replaced as a whole and read
 * from every thread: each call below returns a consistent copy, so a
 * caller that needs several units of one setting takes GetUserUnits()
 * once instead of asking group by group.
 */

/** A copy of the current setting. */
UnitSetting
GetUserUnits() noexcept;

/** Replaces the whole current setting. */
void
SetUserUnits(const UnitSetting &setting) noexcept;

Unit
GetUserUnitByGroup(UnitGroup group) noexcept;

inline Unit GetUserDistanceUnit() noexcept { return GetUserUnitByGroup(UnitGroup::DISTANCE); }
inline Unit GetUserAltitudeUnit() noexcept { return GetUserUnitByGroup(UnitGroup::ALTITUDE); }
inline Unit GetUserTemperatureUnit() noexcept { return GetUserUnitByGroup(UnitGroup::TEMPERATURE); }
inline Unit GetUserSpeedUnit() noexcept { return GetUserUnitByGroup(UnitGroup::HORIZONTAL_SPEED); }
inline Unit GetUserVerticalSpeedUnit() noexcept { return GetUserUnitByGroup(UnitGroup::VERTICAL_SPEED); }
inline Unit GetUserTaskSpeedUnit() noexcept { return GetUserUnitByGroup(UnitGroup::TASK_SPEED); }
inline Unit GetUserPressureUnit() noexcept { return GetUserUnitByGroup(UnitGroup::PRESSURE); }
inline Unit GetUserWingLoadingUnit() noexcept { return GetUserUnitByGroup(UnitGroup::WING_LOADING); }
inline Unit GetUserMassUnit() noexcept { return GetUserUnitByGroup(UnitGroup::MASS); }

inline const char *GetUserDistanceUnitName() noexcept { return GetUnitName(GetUserDistanceUnit()); }
inline const char *GetUserAltitudeUnitName() noexcept { return GetUnitName(GetUserAltitudeUnit()); }
inline const char *GetUserTemperatureUnitName() noexcept { return GetUnitName(GetUserTemperatureUnit()); }
inline const char *GetUserSpeedUnitName() noexcept { return GetUnitName(GetUserSpeedUnit()); }
inline const char *GetUserVerticalSpeedUnitName() noexcept { return GetUnitName(GetUserVerticalSpeedUnit()); }
inline const char *GetUserTaskSpeedUnitName() noexcept { return GetUnitName(GetUserTaskSpeedUnit()); }

inline double ToUserDistance(double value) noexcept { return ToUserUnit(value, GetUserDistanceUnit()); }
inline double ToUserAltitude(double value) noexcept { return ToUserUnit(value, GetUserAltitudeUnit()); }
inline double ToUserSpeed(double value) noexcept { return ToUserUnit(value, GetUserSpeedUnit()); }

} // namespace Units
