#pragma once

#include "FlightData/Profile/RGB8Color.hpp"

#include <cstdint>
#include <span>

/** One point of a colour ramp: at @p h the colour is (r, g, b). */
struct ColorRamp {
  std::int16_t h;
  std::uint8_t r, g, b;
};

/**
 * The colour of a ramp at @p value.  Below the first point the first
 * colour, at or above the last point the last one; between two points
 * with h0 <= value < h1 the channels are mixed with
 * f = ((value − h0) << fraction_bits) / (h1 − h0) as
 * (f × next + ((1 << fraction_bits) − f) × this) >> fraction_bits, so
 * 0 fraction bits give the lower point's colour unmixed.  The points
 * must be sorted by height; an empty ramp gives black.  More than 16
 * fraction bits count as 16.
 *
 * A pure function: the trail look, the terrain renderer and the
 * weather overlays build their colour tables with it.
 */
[[gnu::pure]] RGB8Color
ColorRampLookup(int value, std::span<const ColorRamp> ramp,
                unsigned fraction_bits) noexcept;
