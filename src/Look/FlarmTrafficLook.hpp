#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Text/Font.hpp"

#include <array>

/** The traffic gauge (small) and the traffic radar dialog. */
struct FlarmTrafficLook {
  bool small = false, dark_mode = false;

  Color warning_color, alarm_color;
  /** white in dark mode, else black */
  Color default_color, selection_color;
  Color passive_color;
  Color background_color;
  Color radar_color;
  Color safe_above_color, safe_below_color;
  Color highlight_color;
  /** green, blue, yellow, magenta */
  std::array<Color, 4> team_colors;

  Brush warning_brush, alarm_brush, default_brush, selection_brush,
    passive_brush, radar_brush, safe_above_brush, safe_below_brush,
    highlight_brush;
  std::array<Brush, 4> team_brushes;

  Pen warning_pen, alarm_pen, default_pen, selection_pen;
  /** the default colour again */
  Pen plane_pen;
  std::array<Pen, 4> team_pens;
  Pen radar_pen, unit_fraction_pen;
  Pen no_heading_pen;

  Font label_font, side_info_font, no_traffic_font, call_sign_font,
    info_values_font, info_units_font, info_labels_font;

  /** Throws when a font cannot be loaded. */
  void Initialise(bool small, bool dark);

  /** Pens and fonts for a new screen size. */
  void ReinitialiseLayout();
};
