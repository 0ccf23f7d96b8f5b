#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Image/MaskedIcon.hpp"

/** The task on the map. */
struct TaskLook {
  /** observation zones of the active and of other points, and the
      shadow pen of inactive zones */
  Pen oz_active_pen, oz_inactive_pen, oz_shadow_pen;

  /** legs: dashed, active and inactive */
  Pen leg_active_pen, leg_inactive_pen;

  /** the arrows on the legs */
  Pen arrow_active_pen, arrow_inactive_pen;

  /** magenta: the isoline and the bearing */
  Pen isoline_pen, bearing_pen;

  /** the best cruise track and its translucent fill */
  Pen best_cruise_track_pen;
  Brush best_cruise_track_brush;

  Pen highlight_pen;

  MaskedIcon target_icon;

  /** grey, green, orange, light grey and light red */
  Color gray_color, green_color, orange_color, light_gray_color,
    unreachable_terrain_color;

  /** Needs the GL context; throws on a damaged resource. */
  void Initialise();
};
