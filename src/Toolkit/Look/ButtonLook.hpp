#pragma once

#include "Toolkit/Canvas/Pen.hpp"

class Font;

/**
 * The font and the four colour sets of buttons; the button state picks
 * the set (see ButtonFrameRenderer).
 */
struct ButtonLook {
  /** One colour set.  Thin frames use the border pens, wide frames the
      border brushes. */
  struct StateLook {
    Color foreground_color;
    /** symbol buttons fill their symbol with it */
    Brush foreground_brush;

    Color background_color;
    Color light_border_color, dark_border_color;
    Pen light_border_pen, dark_border_pen;
    Brush light_border_brush, dark_border_brush;

    /** The background and the borders derived from it. */
    void SetBackgroundColor(Color color) noexcept;

    void SetForegroundColor(Color color) noexcept {
      foreground_color = color;
      foreground_brush = Brush(color);
    }
  };

  /** the bold dialog font, owned by DialogLook */
  const Font *font = nullptr;

  StateLook standard, focused, selected;

  /** only its foreground is used: the text of disabled buttons */
  StateLook disabled;

  void Initialise(const Font &font, bool dark) noexcept;
};
