#pragma once

#include "UnitSetting.hpp"

#include <cstdint>

/** The unit presets, in the order in which they are offered. */
enum class UnitSystem : std::uint8_t {
  EUROPEAN,
  BRITISH,
  AMERICAN,
  AUSTRALIAN,
};

constexpr unsigned UNIT_PRESET_COUNT = 4;

/** The setting of preset @p index (0 to 3; others give the first). */
const UnitSetting &
GetUnitPreset(unsigned index) noexcept;

inline const UnitSetting &
GetUnitPreset(UnitSystem system) noexcept
{
  return GetUnitPreset(unsigned(system));
}

/**
 * The preset's English name ("European", ...); it is the message catalog
 * key, so the user interface shows it through the translation function.
 */
const char *
GetUnitPresetName(unsigned index) noexcept;

/**
 * The number (1 to 4) of the preset equal to @p setting in all its units,
 * or 0 (custom) when none is.
 */
unsigned
FindUnitPreset(const UnitSetting &setting) noexcept;
