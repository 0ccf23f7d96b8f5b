#pragma once

#include "Toolkit/Canvas/Color.hpp"

/** The InfoBox that shows the share of time spent climbing. */
struct ClimbPercentLook {
  Color neutral_color, climb_color, no_climb_color;

  void Initialise() noexcept {
    neutral_color = Color(128, 128, 128);
    climb_color = Color(0, 255, 0);
    no_climb_color = Color(255, 162, 0);
  }
};
