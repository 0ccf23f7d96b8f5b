#pragma once

#include "Toolkit/Canvas/Pen.hpp"

class Font;

/** The wind arrow of the InfoBox and of the map. */
struct WindArrowLook {
  Pen arrow_pen;
  /** dashed */
  Pen tail_pen;

  /** translucent grey, blue and green fills */
  Brush arrow_brush, blue_brush, green_brush;

  /** the bold shared font */
  const Font *font = nullptr;

  void Initialise(const Font &font, bool inverse) noexcept;
};
