#pragma once

#include "Toolkit/Canvas/Pen.hpp"

class Font;

/** The InfoBox arrow that points towards the next waypoint. */
struct NextArrowLook {
  Pen arrow_pen;
  Brush arrow_brush;

  /** the bold shared font */
  const Font *font = nullptr;

  void Initialise(const Font &font, bool colors, bool inverse) noexcept;
};
