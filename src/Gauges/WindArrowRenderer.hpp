#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstdint>

class Canvas;
class Angle;
struct WindArrowLook;

/** How the wind arrow is drawn ("WindArrowStyle"). */
enum class WindArrowStyle : std::uint8_t {
  ARROW_HEAD = 0,
  FULL_ARROW = 1,
  NO_ARROW = 2,
};

/**
 * The wind arrow around @p centre, in units of 1/100 of @p scale: a
 * notched head of half width @p width and length @p length, pointing the
 * way the wind blows when @p angle is 0 (down), moved along its axis by
 * @p offset, with @p tail_length as the gap at the tip; the full-arrow
 * style adds a dashed tail.  Drawn with blending.
 */
void
DrawWindArrow(Canvas &canvas, const WindArrowLook &look, PixelPoint centre,
              Angle angle, int width, int length, int tail_length,
              WindArrowStyle style, int offset, int scale) noexcept;
