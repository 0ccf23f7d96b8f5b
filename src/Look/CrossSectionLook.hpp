#pragma once

#include "Toolkit/Canvas/Pen.hpp"

class Font;

/** The vertical cross-section window; the barogram and the thermal band
    borrow colours of it. */
struct CrossSectionLook {
  Color background_color, text_color;

  Color sky_color;

  /** the terrain outline and its fill (the barogram's fill too) */
  Color terrain_color, terrain_fill_color;

  Color sea_color, sea_fill_color;

  Pen grid_pen;

  Color aircraft_color;

  /** the regular shared font */
  const Font *grid_font = nullptr;

  void Initialise(const Font &font) noexcept;
};
