#pragma once

#include "Toolkit/Canvas/Pen.hpp"
#include "Toolkit/Text/Font.hpp"

#include <array>

/**
 * How the charts are drawn: barogram, thermal band, vertical
 * cross-section, the InfoBox trace charts and the analysis dialog.
 */
struct ChartLook {
  enum Style : unsigned {
    BLUE_THIN_DASH,
    BLUE_DASH,
    BLUE,
    RED_THICK_DASH,
    RED,
    GREEN_DASH,
    GREEN,
    /** the foreground: white in dark mode, else black */
    BLACK,
    /** the background: black in dark mode, else white */
    WHITE,
    GRID_MINOR,
    GRID,
    GRID_ZERO,
    COUNT
  };

  std::array<Pen, COUNT> pens;

  Color positive_color, negative_color;

  /** translucent bar fill */
  Color bar_color;

  /** translucent blank behind labels */
  Color label_blank_color;

  Color label_color;

  Font label_font, axis_label_font, axis_value_font;

  /** two series fills: light blue and light orange */
  Color light_blue_color, light_orange_color;

  Color background_color, text_color;

  const Pen &GetPen(Style style) const noexcept {
    return pens[style];
  }

  /** Throws when a font cannot be loaded. */
  void Initialise(bool dark);
};
