#pragma once

#include "FlightData/Settings/UISettings.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

/**
 * A settings record with every byte zero.  The looks do not link the
 * library that holds the records' default routines, so tests start from
 * zero and set what the looks read.
 */
template<typename T>
T
ZeroRecord() noexcept
{
  static_assert(std::is_trivially_copyable_v<T>);
  return std::bit_cast<T>(std::array<std::byte, sizeof(T)>{});
}

/**
 * UI settings for the looks: light mode, the InfoBox theme following
 * it, coloured values, landable style 0, the scaled vario trail, and
 * every airspace class with a border of 2 in its own colours.
 */
inline UISettings
MakeLookSettings() noexcept
{
  UISettings s = ZeroRecord<UISettings>();
  s.info_boxes.use_colors = true;
  s.map.trail.type = 1;
  s.map.trail.scaling_enabled = true;
  for (unsigned i = 0; i < s.map.airspace.classes.size(); ++i) {
    auto &c = s.map.airspace.classes[i];
    c.border_width = 2;
    c.border_color = RGB8Color(std::uint8_t(i * 4), 0, 128);
    c.fill_color = RGB8Color(0, std::uint8_t(i * 4), 64);
  }
  return s;
}
