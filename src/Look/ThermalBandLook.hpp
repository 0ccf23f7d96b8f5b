#pragma once

#include "Toolkit/Canvas/Pen.hpp"

/** The thermal band chart on the map, in its InfoBox and in the analysis
    dialog. */
struct ThermalBandLook {
  bool dark_mode = false;

  /** translucent light blue and its translucent shadow */
  Brush brush_active, brush_inactive;

  /** outlines in the shadow and in the light blue */
  Pen pen_active, pen_inactive;

  Pen white_pen, black_pen, working_band_pen;

  /** @p sky_color the light blue of the cross-section look */
  void Initialise(bool dark, Color sky_color) noexcept;
};
