#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Text/Font.hpp"

/** The attitude indicator window. */
struct HorizonLook {
  Color sky_color;
  Pen sky_pen;

  Color terrain_color;
  Pen terrain_pen;

  Pen aircraft_pen;
  Color aircraft_color;

  /** white */
  Pen mark_pen, horizon_pen;
  Color mark_color;

  Font font;

  /** Throws when the font cannot be loaded. */
  void Initialise();
};
