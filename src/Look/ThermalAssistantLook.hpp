#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Text/Font.hpp"

/** The thermal assistant: the big window and the small gauge. */
struct ThermalAssistantLook {
  Color background_color, circle_color;

  Brush polygon_brush;
  Pen polygon_pen;

  /** in the circle colour */
  Pen plane_pen;

  Pen inner_circle_pen;
  /** dashed */
  Pen outer_circle_pen;

  Font overlay_font, circle_label_font;

  /** Throws when a font cannot be loaded. */
  void Initialise(bool small, bool dark);
};
