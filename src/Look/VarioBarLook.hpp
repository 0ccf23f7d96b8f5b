#pragma once

#include "Toolkit/Canvas/Pen.hpp"

class Font;

/** The map's vario bar. */
struct VarioBarLook {
  Pen pen_positive;
  Brush brush_positive, brush_positive_light;

  Pen pen_negative;
  Brush brush_negative, brush_negative_light;

  /** the MacCready mark */
  Pen pen_mc;
  Brush brush_mc;

  /** the bold shared font */
  const Font *font = nullptr;

  void Initialise(const Font &font) noexcept;
};
