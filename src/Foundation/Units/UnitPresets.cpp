#include "UnitPresets.hpp"
#include "Foundation/OS/Translation.hpp"

namespace {

struct Preset {
  const char *name;
  UnitSetting setting;
};

constexpr Preset presets[UNIT_PRESET_COUNT] = {
  {N_("European"), {
      Unit::KILOMETER, Unit::METER, Unit::DEGREES_CELCIUS,
      Unit::KILOMETER_PER_HOUR, Unit::METER_PER_SECOND,
      Unit::KILOMETER_PER_HOUR, Unit::KILOMETER_PER_HOUR,
      Unit::HECTOPASCAL, Unit::KG_PER_M2, Unit::KG, Unit::RPM,
    }},
  {N_("British"), {
      Unit::KILOMETER, Unit::FEET, Unit::DEGREES_CELCIUS,
      Unit::KNOTS, Unit::KNOTS, Unit::KNOTS, Unit::KILOMETER_PER_HOUR,
      Unit::MILLIBAR, Unit::KG_PER_M2, Unit::KG, Unit::RPM,
    }},
  {N_("American"), {
      Unit::STATUTE_MILES, Unit::FEET, Unit::DEGREES_FAHRENHEIT,
      Unit::KNOTS, Unit::KNOTS, Unit::KNOTS, Unit::STATUTE_MILES_PER_HOUR,
      Unit::INCH_MERCURY, Unit::LB_PER_FT2, Unit::LB, Unit::RPM,
    }},
  {N_("Australian"), {
      Unit::KILOMETER, Unit::FEET, Unit::DEGREES_CELCIUS,
      Unit::KNOTS, Unit::KNOTS, Unit::KNOTS, Unit::KILOMETER_PER_HOUR,
      Unit::HECTOPASCAL, Unit::KG_PER_M2, Unit::KG, Unit::RPM,
    }},
};

constexpr unsigned
Clamp(unsigned index) noexcept
{
  return index < UNIT_PRESET_COUNT ? index : 0;
}

} // namespace

const UnitSetting &
GetUnitPreset(unsigned index) noexcept
{
  return presets[Clamp(index)].setting;
}

const char *
GetUnitPresetName(unsigned index) noexcept
{
  return presets[Clamp(index)].name;
}

unsigned
FindUnitPreset(const UnitSetting &setting) noexcept
{
  for (unsigned i = 0; i < UNIT_PRESET_COUNT; ++i)
    if (presets[i].setting == setting)
      return i + 1;

  return 0;
}
