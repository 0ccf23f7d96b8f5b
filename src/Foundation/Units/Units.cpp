#include "Units.hpp"

#include <mutex>

namespace Units {

namespace {

constexpr UnitDescriptor unit_table[] = {
  {nullptr, 1.0, 0.0},
  {"km", 0.001, 0.0},
  {"NM", 0.000539956803, 0.0},
  {"mi", 0.000621371192, 0.0},
  {"km/h", 3.6, 0.0},
  {"kt", 1.94384449, 0.0},
  {"mph", 2.23693629, 0.0},
  {"m/s", 1.0, 0.0},
  {"fpm", 196.850394, 0.0},
  {"m", 1.0, 0.0},
  {"ft", 3.2808399, 0.0},
  {"FL", 0.032808399, 0.0},
  {"K", 1.0, 0.0},
  {"°C", 1.0, -273.15},
  {"°F", 1.8, -459.67},
  {"hPa", 1.0, 0.0},
  {"mb", 1.0, 0.0},
  {"mmHg", 0.7500616827041698, 0.0},
  {"inHg", 0.0295287441401431, 0.0},
  {"kg/m²", 1.0, 0.0},
  {"lb/ft²", 0.204816144, 0.0},
  {"kg", 1.0, 0.0},
  {"lb", 2.20462, 0.0},
  {"%", 1.0, 0.0},
  {":1", 1.0, 0.0},
  {"V", 1.0, 0.0},
  {"Hz", 1.0, 0.0},
  {"rpm", 60.0, 0.0},
  {"l", 1.0, 0.0},
};

static_assert(std::size(unit_table) == std::size_t(Unit::COUNT));

/* Replaced as a whole on the UI thread and read by every thread: the lock
   keeps a reader from seeing a half-replaced setting.  The setting is
   11 bytes, so copying under the lock costs next to nothing. */
std::mutex current_mutex;

UnitSetting current{
  Unit::KILOMETER,
  Unit::METER,
  Unit::DEGREES_CELCIUS,
  Unit::KILOMETER_PER_HOUR,
  Unit::METER_PER_SECOND,
  Unit::KILOMETER_PER_HOUR,
  Unit::KILOMETER_PER_HOUR,
  Unit::HECTOPASCAL,
  Unit::KG_PER_M2,
  Unit::KG,
  Unit::UNDEFINED,
};

} // namespace

const UnitDescriptor &
GetDescriptor(Unit unit) noexcept
{
  const std::size_t i = std::size_t(unit);
  return unit_table[i < std::size(unit_table) ? i : 0];
}

UnitSetting
GetUserUnits() noexcept
{
  const std::lock_guard lock{current_mutex};
  return current;
}

void
SetUserUnits(const UnitSetting &setting) noexcept
{
  const std::lock_guard lock{current_mutex};
  current = setting;
}

Unit
GetUserUnitByGroup(UnitGroup group) noexcept
{
  return GetUserUnits().GetByGroup(group);
}

} // namespace Units
