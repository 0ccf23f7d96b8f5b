#pragma once

#include "Color.hpp"

#include <cstdint>

class Pen {
public:
  enum Style : uint8_t {
    SOLID = 0,
    DASH1 = 1,
    DASH2 = 2,
    DASH3 = 3,
  };

  Color color = COLOR_BLACK;
  /** Pixels; 0 draws no outline. */
  uint8_t width = 0;
  /** 0 solid, 1 to 3 dashed; other values draw solid through the dash program. */
  uint8_t style = SOLID;

  constexpr Pen() noexcept = default;
  constexpr Pen(uint8_t _width, Color _color) noexcept
    :color(_color), width(_width) {}
  constexpr Pen(uint8_t _style, uint8_t _width, Color _color) noexcept
    :color(_color), width(_width), style(_style) {}

  constexpr bool IsDefined() const noexcept { return width > 0; }

  constexpr bool operator==(const Pen &) const noexcept = default;
};

class Brush {
public:
  Color color = COLOR_TRANSPARENT;

  constexpr Brush() noexcept = default;
  constexpr explicit Brush(Color _color) noexcept :color(_color) {}

  /** A brush with an alpha of 0 or less fills nothing. */
  constexpr bool IsHollow() const noexcept { return color.Alpha() <= 0; }

  constexpr bool operator==(const Brush &) const noexcept = default;
};
