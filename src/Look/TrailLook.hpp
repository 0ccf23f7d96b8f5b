#pragma once

#include "Toolkit/Canvas/Pen.hpp"

#include <array>
#include <cstdint>

/** The trail on the map: 15 colour steps from a ramp. */
struct TrailLook {
  static constexpr unsigned NUMSNAILCOLORS = 15;

  std::array<std::uint8_t, NUMSNAILCOLORS> trail_widths;
  std::array<Color, NUMSNAILCOLORS> colors;
  /** every step at the base width, and at its scaled width */
  std::array<Pen, NUMSNAILCOLORS> trail_pens, scaled_trail_pens;

  /** the trace of other flights */
  Pen trace_pen;

  /**
   * @param type the trail type: 1, 4 and 5 share a ramp, 2 and 6 have
   * their own, all others take the default ramp
   * @param scaling wider pens for the upper steps
   */
  void Initialise(unsigned type, bool scaling) noexcept;
};
