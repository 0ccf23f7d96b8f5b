#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"

#include <array>

class Font;

/** Traffic on the map. */
struct TrafficLook {
  Color safe_above_color, safe_below_color, warning_color, highlight_color,
    alarm_color;

  /** traffic that is fading out: dashed translucent outline and fill */
  Pen fading_pen;
  Color fading_fill_color;

  /** green, blue, yellow, magenta */
  std::array<Pen, 4> team_pens;

  MaskedIcon teammate_icon;

  /** the regular shared font */
  const Font *font = nullptr;

  /** Needs the GL context; throws on a damaged resource. */
  void Initialise(const Font &font);
};
