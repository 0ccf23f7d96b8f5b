#pragma once

#include "Toolkit/Canvas/Color.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cstdint>

/* Sizes of the looks, derived from the layout values. */
namespace LookUtil {

/** A pen width kept in 8 bits: a larger value stays at 255. */
constexpr std::uint8_t
ToPenWidth(std::uint64_t width) noexcept
{
  return std::uint8_t(std::min<std::uint64_t>(width, 255));
}

/** @p n × Layout::dpi_scale_80 / 1024: map, gauge and chart pens. */
inline std::uint8_t
Width80(unsigned n = 1) noexcept
{
  return ToPenWidth((std::uint64_t(n) * Layout::dpi_scale_80) >> 10);
}

/** @p n × Layout::dpi_scale_160 / 1024: dialog and InfoBox frames. */
inline std::uint8_t
Width160(unsigned n = 1) noexcept
{
  return ToPenWidth((std::uint64_t(n) * Layout::dpi_scale_160) >> 10);
}

/** The frame drawn inside a focused control or list row. */
inline std::uint8_t
FocusFrameWidth() noexcept
{
  return ToPenWidth(Layout::scale + 2u);
}

/** Layout::scale as a pen width. */
inline std::uint8_t
WidthScale(unsigned n = 1) noexcept
{
  return ToPenWidth(std::uint64_t(n) * Layout::scale);
}

/** The pixel height of an N-point font (at least 1). */
inline unsigned
PointHeight(unsigned points) noexcept
{
  return std::max(1u, unsigned(std::uint64_t(Layout::user_scale) * points /
                               1024));
}

/** Loads an N-point font; throws when it cannot be loaded. */
inline void
LoadPointFont(Font &font, unsigned points, bool bold = false,
              bool monospace = false)
{
  font.Load(FontDescription(PointHeight(points), bold, false, monospace));
}

/** @p dark or @p light. */
constexpr Color
Pick(bool dark, Color dark_colour, Color light_colour) noexcept
{
  return dark ? dark_colour : light_colour;
}

} // namespace LookUtil
