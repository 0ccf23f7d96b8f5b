#pragma once

#include "Toolkit/Canvas/Pen.hpp"

class Font;

/** The map's final glide bar: above, below and at MacCready 0. */
struct FinalGlideBarLook {
  Pen pen_above;
  Brush brush_above, brush_above_light;

  Pen pen_below;
  Brush brush_below, brush_below_light;

  Pen pen_mc0;
  Brush brush_mc0, brush_mc0_light;

  /** the bold shared font */
  const Font *font = nullptr;

  void Initialise(const Font &font) noexcept;
};
